// The web facility under load and faults: connection caps with a queue, the stall watch, large
// bodies. Stall times run on the harness's manual clock; waits for the network never move it
// (PollUntil polls without frames), so no outcome depends on how fast the machine is.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "WebTestServer.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

using engine::WebRequest;
using engine::WebRequests;
using Result = engine::WebRequest::Result;
using testsupport::RunFramesUntil;

namespace {

// Polls (no frames, so the manual clock stands still) until `done` holds; bounded by real time.
bool PollUntil(const std::function<bool()>& done, double realSeconds = 60.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WebRequests::Poll();
    WebRequests::Wait(0.01);
  }
  return true;
}

// Who is inside the handlers of some servers right now, and the most there ever were.
struct Occupancy {
  std::mutex mutex;
  std::map<std::string, std::vector<int>> arrivals;
  std::map<std::string, int> inside, most;
  int insideAll = 0, mostAll = 0;

  size_t Arrived(const std::string& server) {
    std::lock_guard lock(mutex);
    return arrivals[server].size();
  }
};

class WebLoadTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void TearDown() override {
    EXPECT_EQ(WebRequests::runningCount(), 0u) << "a request outlived its test";
    WebRequests::SetMaxConnectionsPerHost(perHost_);
    WebRequests::SetMaxConnections(total_);
    WebRequests::SetStallLimit(stall_);
  }

  // Declared before the server, which stops (its handlers ended) before this goes.
  Occupancy occupancy;
  webtest::TestServer server;

 private:
  long perHost_ = WebRequests::maxConnectionsPerHost();
  long total_ = WebRequests::maxConnections();
  double stall_ = WebRequests::stallLimit();
};

// Routes /held/<i> on `server` to wait at gates[i], recording arrivals and occupancy as `name`.
std::vector<std::shared_ptr<webtest::Gate>> HoldAtGates(webtest::TestServer& server, const std::string& name,
                                                        int count, Occupancy& occupancy) {
  std::vector<std::shared_ptr<webtest::Gate>> gates;
  for (int i = 0; i < count; ++i) gates.push_back(server.MakeGate());
  server.http().Get(R"(/held/(\d+))", [gates, name, &occupancy](const httplib::Request& req, httplib::Response& res) {
    const int index = std::stoi(req.matches[1]);
    {
      std::lock_guard lock(occupancy.mutex);
      occupancy.arrivals[name].push_back(index);
      occupancy.most[name] = std::max(occupancy.most[name], ++occupancy.inside[name]);
      occupancy.mostAll = std::max(occupancy.mostAll, ++occupancy.insideAll);
    }
    gates.at(size_t(index))->Wait();
    {
      std::lock_guard lock(occupancy.mutex);
      --occupancy.inside[name];
      --occupancy.insideAll;
    }
    res.set_content(name + std::to_string(index), "text/plain");
  });
  return gates;
}

TEST_F(WebLoadTest, ConnectionsAreCappedPerHostAndInTotalAndWaitingRequestsStartOldestFirst) {
  WebRequests::SetMaxConnectionsPerHost(2);
  WebRequests::SetMaxConnections(3);
  webtest::TestServer other;
  auto gatesA = HoldAtGates(server, "a", 5, occupancy);
  auto gatesB = HoldAtGates(other, "b", 2, occupancy);
  server.Start();
  other.Start();

  std::vector<std::shared_ptr<WebRequest>> a, b;
  for (int i = 0; i < 5; ++i) a.push_back(WebRequest::Get(server.Url("/held/" + std::to_string(i))));
  for (int i = 0; i < 2; ++i) b.push_back(WebRequest::Get(other.Url("/held/" + std::to_string(i))));
  for (auto& request : a) request->SendWebRequest();
  for (auto& request : b) request->SendWebRequest();

  // a0 and a1 fill host a; b0 fills the total; a2..a4 and b1 wait.
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return occupancy.Arrived("a") == 2 && occupancy.Arrived("b") == 1; }));
  EXPECT_EQ(WebRequests::queuedCount(), 4u);
  EXPECT_EQ(WebRequests::runningCount(), 7u);
  EXPECT_EQ(a[2]->downloadProgress(), 0.0f);

  // a0's connection goes to the oldest waiting request that may use it: a2, not b1.
  gatesA[0]->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return a[0]->isDone() && occupancy.Arrived("a") == 3; }));
  EXPECT_EQ(a[0]->downloadHandler()->text(), "a0");
  EXPECT_EQ(WebRequests::queuedCount(), 3u);

  // b0's ends: host a is full, so b1 is next.
  gatesB[0]->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return occupancy.Arrived("b") == 2; }));

  // One connection freed at a time: the waiting requests of host a start in send order.
  gatesA[1]->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return occupancy.Arrived("a") == 4; }));
  gatesA[2]->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return occupancy.Arrived("a") == 5; }));

  for (auto& gate : gatesA) gate->Open();
  for (auto& gate : gatesB) gate->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] {
    return std::all_of(a.begin(), a.end(), [](auto& r) { return r->isDone(); }) &&
           std::all_of(b.begin(), b.end(), [](auto& r) { return r->isDone(); });
  }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[size_t(i)]->downloadHandler()->text(), "a" + std::to_string(i));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(b[size_t(i)]->downloadHandler()->text(), "b" + std::to_string(i));
  std::lock_guard lock(occupancy.mutex);
  auto arrivals = occupancy.arrivals["a"];
  ASSERT_EQ(arrivals.size(), 5u);
  std::sort(arrivals.begin(), arrivals.begin() + 2);  // a0 and a1 race each other
  EXPECT_EQ(arrivals, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(occupancy.most["a"], 2);
  EXPECT_EQ(occupancy.most["b"], 1);
  EXPECT_EQ(occupancy.mostAll, 3);
  EXPECT_EQ(WebRequests::queuedCount(), 0u);
}

TEST_F(WebLoadTest, AWaitingRequestThatIsAbortedNeverStarts) {
  WebRequests::SetMaxConnectionsPerHost(1);
  auto gates = HoldAtGates(server, "a", 3, occupancy);
  server.Start();

  auto first = WebRequest::Get(server.Url("/held/0"));
  auto dropped = WebRequest::Get(server.Url("/held/1"));
  auto last = WebRequest::Get(server.Url("/held/2"));
  first->SendWebRequest();
  bool droppedCompleted = false;
  dropped->SendWebRequest()->OnCompleted([&] { droppedCompleted = true; });
  last->SendWebRequest();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return occupancy.Arrived("a") == 1; }));

  dropped->Dispose();
  EXPECT_EQ(dropped->error(), "Request aborted");
  EXPECT_EQ(WebRequests::queuedCount(), 1u);
  Step();
  EXPECT_TRUE(droppedCompleted);

  for (auto& gate : gates) gate->Open();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return first->isDone() && last->isDone(); }));
  EXPECT_EQ(last->downloadHandler()->text(), "a2");
  std::lock_guard lock(occupancy.mutex);
  EXPECT_EQ(occupancy.arrivals["a"], (std::vector<int>{0, 2}));
}

// Lowers the soft descriptor limit for the test's life.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit lowered = old_;
    if (lowered.rlim_cur == RLIM_INFINITY || lowered.rlim_cur > limit) lowered.rlim_cur = limit;
    ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &old_); }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

TEST_F(WebLoadTest, ABurstBeyondTheDescriptorLimitCompletes) {
  // The server lives in this process too: its side of every connection counts against the limit.
  DescriptorLimit limit(1024);
  ASSERT_TRUE(limit.ok());
  server.http().Get(R"(/item/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("item " + std::string(req.matches[1]), "text/plain");
  });
  server.Start();

  constexpr int kBurst = 1500;
  std::vector<std::shared_ptr<WebRequest>> requests;
  requests.reserve(kBurst);
  int completed = 0;
  for (int i = 0; i < kBurst; ++i) {
    requests.push_back(WebRequest::Get(server.Url("/item/" + std::to_string(i))));
    requests.back()->SendWebRequest()->OnCompleted([&completed] { ++completed; });
  }
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return completed == kBurst; }, 240.0));
  int failures = 0;
  for (int i = 0; i < kBurst; ++i) {
    const auto& request = *requests[size_t(i)];
    if (request.result() == Result::Success && request.downloadHandler()->text() == "item " + std::to_string(i))
      continue;
    if (++failures <= 3) ADD_FAILURE() << "request " << i << ": " << request.error();
  }
  EXPECT_EQ(failures, 0);
}

// ---- The stall watch ----

// Fetches through the round trip and reports as the app's clients do: an answer or an error text.
class Client : public engine::MonoBehaviour {
 public:
  std::function<void(std::string)> onLoad;
  std::function<void(const std::string&)> onError;

  engine::Task Fetch(std::string url) {
    auto trip = engine::WebRoundTrip(WebRequest::Get(std::move(url)));
    engine::WebResponse response = co_await trip;
    if (!response.ok()) {
      if (onError) onError(response.error);
      co_return;
    }
    if (onLoad) onLoad(std::move(response.body));
  }
};

struct Outcome {
  std::vector<std::string> answers, errors;
};

// Callbacks that capture more than fits inside std::function, as every script callback does.
Client* MakeClient(Outcome& outcome) {
  auto* client = engine::GameObject::Create("client")->AddComponent<Client>();
  client->onLoad = [&outcome, tag = std::string(40, 'a')](std::string body) { outcome.answers.push_back(std::move(body)); };
  client->onError = [&outcome, tag = std::string(40, 'e')](const std::string& error) { outcome.errors.push_back(error); };
  return client;
}

TEST_F(WebLoadTest, AStalledPeerEndsWithTheStallErrorThroughTheErrorCallback) {
  WebRequests::SetStallLimit(5);
  auto gate = server.MakeGate();
  server.http().Get("/silent", [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("too late", "text/plain");
  });
  server.Start();

  Outcome outcome;
  Client* client = MakeClient(outcome);
  client->StartCoroutine(client->Fetch(server.Url("/silent")));
  ASSERT_TRUE(PollUntil([&] { return gate->waiting() == 1; }));

  Step(4.0);
  EXPECT_EQ(WebRequests::runningCount(), 1u);
  EXPECT_TRUE(outcome.errors.empty());
  Step(1.5);
  EXPECT_EQ(WebRequests::runningCount(), 0u);
  EXPECT_EQ(outcome.errors, (std::vector<std::string>{"no data for 5 s from 127.0.0.1"}));
  EXPECT_TRUE(outcome.answers.empty());
  gate->Open();
}

// Lets a server's answer out one byte at a time, as the test allows. Shared with the server's
// handler, and released when the test ends however it ends, so no handler waits on after it.
struct Trickle {
  std::mutex mutex;
  std::condition_variable changed;
  int allowed = 0;
  bool stopping = false;

  void Allow(int bytes) {
    std::lock_guard lock(mutex);
    allowed = bytes;
    changed.notify_all();
  }
  // Whether the byte at `offset` may go (false once stopping).
  bool WaitFor(size_t offset) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopping || allowed > int(offset); });
    return !stopping;
  }
  void Stop() {
    std::lock_guard lock(mutex);
    stopping = true;
    changed.notify_all();
  }
};

TEST_F(WebLoadTest, ASlowAnswerThatKeepsSendingIsNeverCut) {
  WebRequests::SetStallLimit(5);
  constexpr int kBytes = 12;
  auto trickle = std::make_shared<Trickle>();
  struct StopOnExit {
    std::shared_ptr<Trickle> trickle;
    ~StopOnExit() { trickle->Stop(); }
  } stopOnExit{trickle};
  server.http().Get("/trickle", [trickle](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [trickle](size_t offset, httplib::DataSink& sink) {
      if (!trickle->WaitFor(offset)) return false;
      const char byte = char('a' + offset);
      sink.write(&byte, 1);
      if (offset + 1 == kBytes) sink.done();
      return true;
    });
  });
  server.Start();

  auto request = WebRequest::Get(server.Url("/trickle"));
  request->SendWebRequest();
  for (int i = 1; i <= kBytes; ++i) {
    trickle->Allow(i);
    ASSERT_TRUE(PollUntil([&] { return request->downloadedBytes() == uint64_t(i) || request->isDone(); }));
    ASSERT_FALSE(request->isDone() && i < kBytes) << request->error();
    Step(4.0);  // 48 s in all, never 5 without a byte
  }
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return request->isDone(); }));
  EXPECT_EQ(request->result(), Result::Success) << request->error();
  EXPECT_EQ(request->downloadHandler()->text(), "abcdefghijkl");
}

TEST_F(WebLoadTest, TheStallWatchCountsFromTheStartOfAWaitingRequest) {
  WebRequests::SetStallLimit(5);
  WebRequests::SetMaxConnectionsPerHost(1);
  auto gates = HoldAtGates(server, "a", 2, occupancy);
  server.Start();

  auto first = WebRequest::Get(server.Url("/held/0"));
  auto waiting = WebRequest::Get(server.Url("/held/1"));
  first->SendWebRequest();
  waiting->SendWebRequest();
  ASSERT_TRUE(PollUntil([&] { return occupancy.Arrived("a") == 1; }));
  Step(4.0);
  gates[0]->Open();
  ASSERT_TRUE(PollUntil([&] { return first->isDone() && occupancy.Arrived("a") == 2; }));
  EXPECT_EQ(first->result(), Result::Success) << first->error();

  Step(4.0);  // 8 s since it was sent, 4 since it started
  EXPECT_FALSE(waiting->isDone());
  Step(1.5);
  ASSERT_TRUE(waiting->isDone());
  EXPECT_EQ(waiting->result(), Result::ConnectionError);
  EXPECT_EQ(waiting->error(), "no data for 5 s from 127.0.0.1");
  gates[1]->Open();
}

TEST_F(WebLoadTest, AStallLimitOfZeroSwitchesTheWatchOff) {
  WebRequests::SetStallLimit(0);
  EXPECT_EQ(WebRequests::stallLimit(), 0.0);
  auto gate = server.MakeGate();
  server.http().Get("/silent", [gate](const httplib::Request&, httplib::Response&) { gate->Wait(); });
  server.Start();

  auto request = WebRequest::Get(server.Url("/silent"));
  request->SendWebRequest();
  ASSERT_TRUE(PollUntil([&] { return gate->waiting() == 1; }));
  Step(100000.0);
  EXPECT_FALSE(request->isDone());
  request->Abort();
  gate->Open();
  Step();
}

// ---- Large bodies ----

// Notes where the body lies when the transfer hands it over.
class ProbeHandler final : public engine::DownloadHandler {
 public:
  explicit ProbeHandler(const uint8_t*& filled) : filled_(filled) {}

 protected:
  std::string CompleteContent() override {
    filled_ = data().data();
    return {};
  }

 private:
  const uint8_t*& filled_;
};

// A client whose request gets the probe before the trip sends it.
class LargeClient : public engine::MonoBehaviour {
 public:
  const uint8_t* filled = nullptr;
  std::function<void(std::string)> onLoad;

  engine::Task Fetch(std::string url) {
    auto trip = engine::WebRoundTrip(WebRequest::Create(std::move(url)));
    trip.request()->SetDownloadHandler(std::make_unique<ProbeHandler>(filled));
    engine::WebResponse response = co_await trip;
    onLoad(std::move(response.body));
  }
};

TEST_F(WebLoadTest, ALargeBodyReachesTheCallbackInTheBufferTheTransferFilled) {
  constexpr size_t kSize = 32u << 20;
  server.http().Get("/large", [](const httplib::Request&, httplib::Response& res) {
    std::string body(kSize, 'x');
    body.front() = '<';
    body.back() = '>';
    res.set_content(std::move(body), "application/octet-stream");
  });
  server.Start();

  auto* client = engine::GameObject::Create("client")->AddComponent<LargeClient>();
  const char* received = nullptr;
  size_t receivedSize = 0;
  bool framed = false;
  client->onLoad = [&, tag = std::string(40, 'l')](std::string body) {
    received = body.data();
    receivedSize = body.size();
    framed = body.front() == '<' && body.back() == '>';
  };
  client->StartCoroutine(client->Fetch(server.Url("/large")));
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return received != nullptr; }));
  EXPECT_EQ(receivedSize, kSize);
  EXPECT_TRUE(framed);
  ASSERT_NE(client->filled, nullptr);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(received), client->filled) << "the body was copied on its way";
}

// ---- Limits of one request ----

// A body that never ends: 64 KiB chunks for as long as the client reads them.
void ServeEndless(webtest::TestServer& server, const std::string& path) {
  server.http().Get(path, [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, 'z');
      return sink.write(chunk.data(), chunk.size());
    });
  });
}

TEST_F(WebLoadTest, TheBodyLimitStopsEndlessAndAnnouncedLargeAnswersNamingTheAddress) {
  constexpr uint64_t kLimit = 1u << 20;
  ServeEndless(server, "/endless");
  server.http().Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(std::stoul(req.matches[1]), 's'), "application/octet-stream");
  });
  server.Start();

  struct Case {
    std::string path;
    bool ok;
    bool bodyRefusedUnread;  // the announced length alone ends it
  };
  const std::vector<Case> cases = {
      {"/endless", false, false},
      {"/sized/" + std::to_string(kLimit + 1), false, true},
      {"/sized/" + std::to_string(kLimit), true, false},
  };
  // The answer to HEAD announces the length of a body it does not send.
  auto head = WebRequest::Create(server.Url("/sized/" + std::to_string(kLimit + 1)), "HEAD");
  head->SetMaxBodyBytes(kLimit);
  head->SendWebRequest();
  ASSERT_TRUE(PollUntil([&] { return head->isDone(); }));
  EXPECT_EQ(head->result(), Result::Success) << head->error();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = server.Url(c.path);
    auto request = WebRequest::Get(url);
    request->SetMaxBodyBytes(kLimit);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    if (c.ok) {
      EXPECT_EQ(request->result(), Result::Success) << request->error();
      EXPECT_EQ(request->downloadHandler()->data().size(), kLimit);
      continue;
    }
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "the answer from " + url + " exceeds the limit of 1048576 bytes");
    EXPECT_LE(request->downloadedBytes(), kLimit);
    if (c.bodyRefusedUnread) {
      EXPECT_EQ(request->downloadedBytes(), 0u);
    }
    EXPECT_TRUE(request->downloadHandler()->data().empty()) << "no part of a cut answer is handed out";
  }
}

TEST_F(WebLoadTest, TheTransferLimitEndsAnAnswerThatDripsWithoutStalling) {
  WebRequests::SetStallLimit(5);
  auto trickle = std::make_shared<Trickle>();
  struct StopOnExit {
    std::shared_ptr<Trickle> trickle;
    ~StopOnExit() { trickle->Stop(); }
  } stopOnExit{trickle};
  server.http().Get("/drip", [trickle](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [trickle](size_t offset, httplib::DataSink& sink) {
      if (!trickle->WaitFor(offset)) return false;
      const char byte = 'd';
      return sink.write(&byte, 1);
    });
  });
  server.Start();

  const std::string url = server.Url("/drip");
  auto request = WebRequest::Get(url);
  request->SetTransferLimit(10);
  request->SendWebRequest();
  for (int i = 1; i <= 2; ++i) {
    trickle->Allow(i);
    ASSERT_TRUE(PollUntil([&] { return request->downloadedBytes() == uint64_t(i) || request->isDone(); }));
    Step(4.0);  // never 5 s without a byte
    ASSERT_FALSE(request->isDone()) << request->error();
  }
  trickle->Allow(3);
  ASSERT_TRUE(PollUntil([&] { return request->downloadedBytes() == 3u || request->isDone(); }));
  Step(2.5);  // 10.5 s since the start
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "the transfer of " + url + " took longer than 10 s");
  EXPECT_EQ(WebRequests::runningCount(), 0u);
}

}  // namespace
