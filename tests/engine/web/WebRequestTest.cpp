#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "WebTestServer.h"
#include "engine/io/Files.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

using engine::WebRequest;
using engine::WebRequests;
using Result = engine::WebRequest::Result;

namespace {

using testsupport::RunFramesUntil;

class WebRequestTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void TearDown() override { EXPECT_EQ(WebRequests::runningCount(), 0u) << "a request outlived its test"; }

  bool RunUntilDone(const WebRequest& request) {
    return RunFramesUntil(*this, [&] { return request.isDone(); });
  }

  webtest::TestServer server;
};

std::string Text(const WebRequest& request) {
  return request.downloadHandler() ? request.downloadHandler()->text() : std::string("<no handler>");
}

TEST_F(WebRequestTest, GetDeliversBodyCodeAndHeadersInTheFrameItCompletes) {
  server.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Answer", "42");
    res.set_header("Set-Cookie", "a=1");
    res.set_header("Set-Cookie", "b=2");
    res.set_content("hello, world", "text/plain");
  });
  server.Start();

  auto request = WebRequest::Get(server.Url("/hello"));
  auto operation = request->SendWebRequest();
  int64_t completedInFrame = -1;
  operation->OnCompleted([&] { completedInFrame = engine::Time::frameCount(); });
  EXPECT_FALSE(operation->isDone());
  EXPECT_EQ(request->result(), Result::InProgress);

  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(completedInFrame, engine::Time::frameCount());
  EXPECT_EQ(operation->webRequest(), request);
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(Text(*request), "hello, world");
  EXPECT_EQ(request->downloadedBytes(), 12u);
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_TRUE(request->downloadHandler()->isDone());
  EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
  EXPECT_EQ(request->GetResponseHeader("Content-Type"), "text/plain");
  EXPECT_EQ(request->GetResponseHeader("Set-Cookie"), "a=1, b=2");
  EXPECT_EQ(request->GetResponseHeader("X-Missing"), "");
}

TEST_F(WebRequestTest, MethodsSendTheirBodyHeadersAndUrl) {
  struct Seen {
    std::string method, path, body, contentType, token;
  };
  std::mutex mutex;
  Seen seen;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen = {req.method, req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("X-Token")};
    res.set_content("answer to " + req.method, "text/plain");
  };
  server.http().Post("/api/getversioninfo", record);
  server.http().Put("/upload/pic.bin", record);
  server.http().Patch("/api/item", record);
  server.http().Delete("/api/item", record);
  server.Start();

  const std::string binary("\x00\x01\xff\r\n\x7f", 6);
  struct Case {
    std::shared_ptr<WebRequest> request;
    Seen expected;
  };
  std::vector<Case> cases;
  cases.push_back({WebRequest::Post(server.Url("/api/getversioninfo"), std::string_view(R"({"channel":"demo"})")),
                   {"POST", "/api/getversioninfo", R"({"channel":"demo"})", "application/octet-stream", "t-1"}});
  cases.push_back({WebRequest::Put(server.Url("/upload/pic.bin"), std::vector<uint8_t>(binary.begin(), binary.end())),
                   {"PUT", "/upload/pic.bin", binary, "application/octet-stream", "t-1"}});
  {
    auto patch = WebRequest::Create(server.Url("/api/item"), "PATCH");
    patch->SetUploadHandler(std::make_unique<engine::UploadHandlerRaw>(std::string_view("[1]")));
    patch->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    patch->SetRequestHeader("Content-Type", "application/json");
    cases.push_back({patch, {"PATCH", "/api/item", "[1]", "application/json", "t-1"}});
  }
  {
    auto remove = WebRequest::Create(server.Url("/api/item"), "DELETE");
    remove->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    cases.push_back({remove, {"DELETE", "/api/item", "", "", "t-1"}});
  }

  for (auto& c : cases) {
    SCOPED_TRACE(c.expected.method);
    c.request->SetRequestHeader("X-Token", "t-0");
    c.request->SetRequestHeader("x-token", "t-1");  // replaces, whatever the case
    EXPECT_EQ(c.request->GetRequestHeader("X-TOKEN"), "t-1");
    c.request->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*c.request));
    EXPECT_EQ(c.request->result(), Result::Success) << c.request->error();
    EXPECT_EQ(Text(*c.request), "answer to " + c.expected.method);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.method, c.expected.method);
    EXPECT_EQ(seen.path, c.expected.path);
    EXPECT_EQ(seen.body, c.expected.body);
    EXPECT_EQ(seen.contentType, c.expected.contentType);
    EXPECT_EQ(seen.token, c.expected.token);
    EXPECT_EQ(c.request->uploadedBytes(), c.expected.body.size());
    EXPECT_EQ(c.request->uploadProgress(), 1.0f);
  }
}

TEST_F(WebRequestTest, ErrorStatusesAreProtocolErrorsWithTheStatusLine) {
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nothing here", "text/plain");
  });
  server.http().Get("/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 418; });
  server.http().Get("/boom", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  server.http().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/missing"); });
  server.Start();

  struct Case {
    std::string path;
    long code;
    std::string error;
  } cases[] = {
      {"/missing", 404, "HTTP/1.1 404 Not Found"},
      {"/unrouted", 404, "HTTP/1.1 404 Not Found"},
      {"/teapot", 418, "HTTP/1.1 418 I'm a teapot"},
      {"/boom", 500, "HTTP/1.1 500 Internal Server Error"},
      {"/moved", 404, "HTTP/1.1 404 Not Found"},  // the final answer counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(server.Url(c.path));
    request->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->result(), Result::ProtocolError);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->error(), c.error);
  }

  auto withBody = WebRequest::Get(server.Url("/missing"));
  withBody->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*withBody));
  EXPECT_EQ(Text(*withBody), "nothing here");
}

TEST_F(WebRequestTest, ReasonPhraseComesFromTheServerElseTheStandardOne) {
  struct Case {
    std::string response;
    Result result;
    long code;
    std::string error;
  } cases[] = {
      {"HTTP/1.1 404 Nope Not Here\r\nContent-Length: 0\r\n\r\n", Result::ProtocolError, 404, "HTTP/1.1 404 Nope Not Here"},
      {"HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", Result::ProtocolError, 503, "HTTP/1.1 503 Service Unavailable"},
      {"HTTP/1.1 599 \r\nContent-Length: 0\r\n\r\n", Result::ProtocolError, 599, "HTTP/1.1 599 Unknown HTTP Error"},
      {"HTTP/1.1 299 Fine\r\nContent-Length: 2\r\n\r\nok", Result::Success, 299, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    webtest::RawServer raw(c.response);
    auto request = WebRequest::Get(raw.Url("/"));
    request->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->error(), c.error);
  }
}

TEST_F(WebRequestTest, RedirectsAreFollowedButOnlyToHttp) {
  server.http().Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("new", "text/plain"); });
  server.http().Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
  server.http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname");
  });
  server.Start();

  auto followed = WebRequest::Get(server.Url("/old"));
  followed->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*followed));
  EXPECT_EQ(followed->result(), Result::Success);
  EXPECT_EQ(followed->responseCode(), 200);
  EXPECT_EQ(Text(*followed), "new");

  auto refused = WebRequest::Get(server.Url("/to-file"));
  refused->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*refused));
  EXPECT_EQ(refused->result(), Result::ConnectionError);
  EXPECT_EQ(Text(*refused), "");
}

TEST_F(WebRequestTest, NothingListeningIsAConnectionError) {
  auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/x");
  bool called = false;
  request->SendWebRequest()->OnCompleted([&] { called = true; });
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_TRUE(called);
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "Couldn't connect to server");
  EXPECT_EQ(request->responseCode(), 0);
}

TEST_F(WebRequestTest, TimeOutEndsARequestTheServerHolds) {
  auto gate = server.MakeGate();
  server.http().Get("/held", [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();

  auto request = WebRequest::Get(server.Url("/held"));
  request->SetTimeout(1);
  request->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "Timeout was reached");
  EXPECT_EQ(Text(*request), "");
  gate->Open();
}

TEST_F(WebRequestTest, ConcurrentRequestsAnswerInTheServersOrder) {
  auto firstGate = server.MakeGate();
  server.http().Get("/first", [firstGate](const httplib::Request&, httplib::Response& res) {
    firstGate->Wait();
    res.set_content("first", "text/plain");
  });
  server.http().Get(R"(/item/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("item " + std::string(req.matches[1]), "text/plain");
  });
  server.Start();

  std::vector<std::string> order;
  auto first = WebRequest::Get(server.Url("/first"));
  first->SendWebRequest()->OnCompleted([&] { order.push_back("first"); });
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return firstGate->waiting() == 1; }));  // the server holds the first request

  std::vector<std::shared_ptr<WebRequest>> items;
  for (int i = 0; i < 24; ++i) {
    items.push_back(WebRequest::Get(server.Url("/item/" + std::to_string(i))));
    items.back()->SendWebRequest()->OnCompleted([&order] { order.push_back("item"); });
  }
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return order.size() == items.size(); }));
  EXPECT_FALSE(first->isDone());
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(Text(*items[i]), "item " + std::to_string(i));

  firstGate->Open();
  ASSERT_TRUE(RunUntilDone(*first));
  EXPECT_EQ(order.back(), "first");
  EXPECT_EQ(Text(*first), "first");
}

TEST_F(WebRequestTest, ProgressFollowsTheBodyAsItArrives) {
  auto gate = server.MakeGate();
  constexpr size_t kTotal = 64 * 1024;
  server.http().Get("/halves", [gate](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kTotal, "application/octet-stream",
                             [gate](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= kTotal / 2) gate->Wait();
                               std::string half(kTotal / 2, offset == 0 ? 'a' : 'b');
                               sink.write(half.data(), half.size());
                               return true;
                             });
  });
  server.Start();

  auto request = WebRequest::Get(server.Url("/halves"));
  auto operation = request->SendWebRequest();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return request->downloadedBytes() >= kTotal / 2; }));
  Step();  // the next poll hands the progress to the operation
  EXPECT_FALSE(request->isDone());
  EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
  EXPECT_FLOAT_EQ(operation->progress(), 0.5f);

  gate->Open();
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_EQ(request->downloadedBytes(), kTotal);
  EXPECT_EQ(operation->progress(), 1.0f);
  const auto& data = request->downloadHandler()->data();
  ASSERT_EQ(data.size(), kTotal);
  EXPECT_EQ(data.front(), 'a');
  EXPECT_EQ(data.back(), 'b');
}

TEST_F(WebRequestTest, AbortEndsARunningRequestAndCompletesItsOperationAtTheNextPoll) {
  auto gate = server.MakeGate();
  server.http().Get("/held", [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();

  auto request = WebRequest::Get(server.Url("/held"));
  auto operation = request->SendWebRequest();
  bool called = false;
  operation->OnCompleted([&] { called = true; });
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return gate->waiting() == 1; }));

  request->Abort();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_FALSE(called);
  Step();
  EXPECT_TRUE(called);
  EXPECT_TRUE(operation->isDone());

  request->Abort();  // not running any more: nothing happens
  request->Dispose();
  request->Dispose();
  EXPECT_EQ(request->downloadHandler(), nullptr);
  EXPECT_THROW(request->SendWebRequest(), std::logic_error);
  gate->Open();
}

TEST_F(WebRequestTest, DisposeOfARunningRequestAbortsIt) {
  auto gate = server.MakeGate();
  server.http().Get("/held", [gate](const httplib::Request&, httplib::Response&) { gate->Wait(); });
  server.Start();

  auto request = WebRequest::Get(server.Url("/held"));
  auto operation = request->SendWebRequest();
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return gate->waiting() == 1; }));
  request->Dispose();
  EXPECT_EQ(WebRequests::runningCount(), 0u);
  EXPECT_EQ(request->error(), "Request aborted");
  Step();
  EXPECT_TRUE(operation->isDone());  // an awaiting task is not left hanging
  gate->Open();
}

// A behaviour that fetches a URL in a task, as the app's components do.
class Fetcher : public engine::MonoBehaviour {
 public:
  std::string url;
  std::string body;
  int64_t completedFrame = -1;
  int64_t resumedFrame = -1;
  bool finished = false;

  engine::Task Fetch() {
    auto request = WebRequest::Get(url);
    auto operation = request->SendWebRequest(this);
    operation->OnCompleted([this] { completedFrame = engine::Time::frameCount(); });
    co_await operation;
    resumedFrame = engine::Time::frameCount();
    body = request->downloadHandler()->text();
    finished = true;
  }
};

TEST_F(WebRequestTest, TaskAwaitingARequestResumesInTheFrameItCompletes) {
  server.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  server.Start();

  auto* fetcher = engine::GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->url = server.Url("/hello");
  fetcher->StartCoroutine(fetcher->Fetch());
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return fetcher->finished; }));
  EXPECT_EQ(fetcher->body, "hi");
  EXPECT_EQ(fetcher->resumedFrame, fetcher->completedFrame);
}

TEST_F(WebRequestTest, DestroyedOwnerCancelsSilently) {
  auto gate = server.MakeGate();
  server.http().Get("/held", [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();

  // A plain owner with a completion callback.
  auto* owner = engine::GameObject::Create("owner");
  auto request = WebRequest::Get(server.Url("/held"));
  auto operation = request->SendWebRequest(owner);
  bool called = false;
  operation->OnCompleted([&] { called = true; });

  // A behaviour whose task awaits its own request.
  auto* fetcher = engine::GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->url = server.Url("/held");
  fetcher->StartCoroutine(fetcher->Fetch());
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return gate->waiting() == 2; }));  // both reached the server
  EXPECT_EQ(WebRequests::runningCount(), 2u);

  engine::Object::DestroyImmediate(owner);
  engine::Object::DestroyImmediate(fetcher->gameObject());
  Step();
  EXPECT_EQ(WebRequests::runningCount(), 0u);
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "Request aborted");

  gate->Open();
  RunFrames(10);
  EXPECT_FALSE(called);
  EXPECT_FALSE(operation->isDone());
}

TEST_F(WebRequestTest, FilesAreReadThroughTheSameFacility) {
  const std::string folder = packaged() + "/RES/Android";
  engine::fs::CreateDirectories(folder);
  engine::fs::WriteText(folder + "/Version.txt", "{\"resVersion\":3}\n");
  engine::fs::WriteText(folder + "/a b.txt", "spaced");

  struct Case {
    std::string url;
    Result result;
    long code;
    std::string body;
    std::string error;
  } cases[] = {
      {folder + "/Version.txt", Result::Success, 200, "{\"resVersion\":3}\n", ""},
      {"file://" + folder + "/Version.txt", Result::Success, 200, "{\"resVersion\":3}\n", ""},
      {"file://localhost" + folder + "/Version.txt", Result::Success, 200, "{\"resVersion\":3}\n", ""},
      {"file://" + folder + "/a%20b.txt", Result::Success, 200, "spaced", ""},
      {folder + "/a b.txt", Result::Success, 200, "spaced", ""},
      {folder + "/missing.txt", Result::ConnectionError, 0, "", "Cannot read file: " + folder + "/missing.txt"},
      {"file://" + folder + "/missing%20one.txt", Result::ConnectionError, 0, "",
       "Cannot read file: " + folder + "/missing one.txt"},
      {folder, Result::ConnectionError, 0, "", "Cannot read file: " + folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    bool called = false;
    request->SendWebRequest()->OnCompleted([&] { called = true; });
    EXPECT_FALSE(request->isDone());  // never synchronous
    Step();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(called);
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(Text(*request), c.body);
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->downloadedBytes(), c.body.size());
  }
}

class FakeTexture : public engine::Object {
 public:
  FakeTexture(std::vector<uint8_t> bytes, bool readable) : bytes(std::move(bytes)), readable(readable) {}
  std::vector<uint8_t> bytes;
  bool readable;
};

engine::Object* DecodeFake(std::span<const uint8_t> bytes, bool readable) {
  if (bytes.size() < 3 || std::string(bytes.begin(), bytes.begin() + 3) != "PIX") return nullptr;
  return engine::New<FakeTexture>(std::vector<uint8_t>(bytes.begin(), bytes.end()), readable);
}

TEST_F(WebRequestTest, TextureHandlerDecodesThroughTheRegisteredDecoder) {
  server.http().Get("/pic", [](const httplib::Request&, httplib::Response& res) { res.set_content("PIXELS", "image/png"); });
  server.http().Get("/junk", [](const httplib::Request&, httplib::Response& res) { res.set_content("junk", "image/png"); });
  server.Start();

  auto fetch = [&](const std::string& url, bool readable) {
    auto request = WebRequest::GetTexture(url, readable);
    request->SendWebRequest();
    EXPECT_TRUE(RunUntilDone(*request));
    return request;
  };

  auto undecodable = fetch(server.Url("/pic"), true);  // no decoder registered yet
  EXPECT_EQ(undecodable->result(), Result::DataProcessingError);
  EXPECT_EQ(undecodable->error(), "No texture decoder is registered");

  WebRequest::SetTextureDecoder(&DecodeFake);
  auto good = fetch(server.Url("/pic"), false);
  EXPECT_EQ(good->result(), Result::Success);
  auto* handler = dynamic_cast<engine::DownloadHandlerTexture*>(good->downloadHandler());
  ASSERT_NE(handler, nullptr);
  auto* texture = dynamic_cast<FakeTexture*>(handler->texture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(std::string(texture->bytes.begin(), texture->bytes.end()), "PIXELS");
  EXPECT_FALSE(texture->readable);
  engine::Object::DestroyImmediate(texture);
  EXPECT_EQ(handler->texture(), nullptr);

  auto junk = fetch(server.Url("/junk"), true);
  EXPECT_EQ(junk->result(), Result::DataProcessingError);
  EXPECT_EQ(junk->responseCode(), 200);
  EXPECT_EQ(junk->error(), "Cannot decode the texture data");
  EXPECT_EQ(dynamic_cast<engine::DownloadHandlerTexture*>(junk->downloadHandler())->texture(), nullptr);

  auto missing = fetch(server.Url("/none"), true);  // error statuses are not decoded
  EXPECT_EQ(missing->result(), Result::ProtocolError);
  WebRequest::SetTextureDecoder(nullptr);
}

constexpr const char* kSelfSignedCert = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUTf04Chs2S1ZE71gTaU0pbCAwn18wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMzA3NTgwNFoYDzIxMjYxMTI5
MDc1ODA0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASUlmnbIHZfaeVJRTXA/urdp8h3rdREMFgwyX4F5KstlNfxy1vyvY5z
79RWmwFrxiQERU6+YrKyg35lWlqrzPdto2QwYjAdBgNVHQ4EFgQUFINGA0nOvXLE
9O2N6AEn0sR4YFgwHwYDVR0jBBgwFoAUFINGA0nOvXLE9O2N6AEn0sR4YFgwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCnUkNs4pYW4menSu5/aJY3pHb9jS5Lpv9EAa7PnuXKCQIhAJZdUm8GW4ym5/4+
jM8JQROdNZaSClenIKJHWnGUia6z
-----END CERTIFICATE-----
)";
constexpr const char* kSelfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg67uhAEVgnvkgsX2X
xyiSv0Ry/a7nItQsUyPpUiAvFLWhRANCAASUlmnbIHZfaeVJRTXA/urdp8h3rdRE
MFgwyX4F5KstlNfxy1vyvY5z79RWmwFrxiQERU6+YrKyg35lWlqrzPdt
-----END PRIVATE KEY-----
)";

TEST_F(WebRequestTest, HttpsVerifiesThePeer) {
  engine::fs::WriteText(persistent() + "/cert.pem", kSelfSignedCert);
  engine::fs::WriteText(persistent() + "/key.pem", kSelfSignedKey);
  webtest::TestServer tls(persistent() + "/cert.pem", persistent() + "/key.pem");
  tls.http().Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("s", "text/plain"); });
  tls.Start("https");

  // The server does speak TLS: a client that skips verification gets the answer.
  httplib::SSLClient trusting("127.0.0.1", tls.port());
  trusting.enable_server_certificate_verification(false);
  auto direct = trusting.Get("/secret");
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->body, "s");

  // Ours checks the certificate against the system's authorities and refuses this one.
  auto request = WebRequest::Get(tls.Url("/secret"));
  request->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_EQ(request->error(), "SSL peer certificate or SSH remote key was not OK");
  EXPECT_EQ(Text(*request), "");
}

TEST_F(WebRequestTest, RejectsInvalidSettingsAndChangesAfterSending) {
  auto request = WebRequest::Get("http://127.0.0.1:1/");
  EXPECT_THROW(request->SetRequestHeader("X-A", "a\r\nInjected: 1"), std::invalid_argument);
  EXPECT_THROW(request->SetRequestHeader("X-A", std::string_view("a\nb")), std::invalid_argument);
  EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), std::invalid_argument);
  EXPECT_THROW(request->SetRequestHeader("", "v"), std::invalid_argument);
  EXPECT_THROW(request->SetMethod("GET /x HTTP/1.1\r\n"), std::invalid_argument);
  EXPECT_THROW(WebRequest::Create("http://127.0.0.1:1/", ""), std::invalid_argument);

  request->SetUrl("http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/");
  request->SendWebRequest();
  EXPECT_FALSE(request->isModifiable());
  EXPECT_THROW(request->SetUrl("http://example.invalid/"), std::logic_error);
  EXPECT_THROW(request->SetRequestHeader("X-A", "b"), std::logic_error);
  EXPECT_THROW(request->SendWebRequest(), std::logic_error);
  ASSERT_TRUE(RunUntilDone(*request));
}

TEST_F(WebRequestTest, PumpUntilDoneWorksWithoutFrames) {
  server.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("pumped", "text/plain"); });
  server.Start();
  auto request = WebRequest::Get(server.Url("/hello"));
  bool called = false;
  request->SendWebRequest()->OnCompleted([&] { called = true; });
  ASSERT_TRUE(WebRequests::PumpUntilDone(*request, 30.0));
  EXPECT_TRUE(called);
  EXPECT_EQ(Text(*request), "pumped");

  auto unsent = WebRequest::Get(server.Url("/hello"));
  EXPECT_FALSE(WebRequests::PumpUntilDone(*unsent, 0.0));
}

// Each engine gets the poll hook again: a request sent under a second engine still completes.
TEST(WebRequestEngines, PollingFollowsTheCurrentEngine) {
  webtest::TestServer server;
  server.http().Get("/n", [](const httplib::Request&, httplib::Response& res) { res.set_content("n", "text/plain"); });
  server.Start();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    testsupport::Harness harness;
    auto request = WebRequest::Get(server.Url("/n"));
    request->SendWebRequest();
    ASSERT_TRUE(RunFramesUntil(harness, [&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), Result::Success);
  }
}

}  // namespace
