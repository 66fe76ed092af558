// 1,000 GETs of 4 KiB from a loopback server, kInFlight at a time over kInFlight kept-alive
// connections: through WebRequest driven by the frame loop against libcurl's multi interface
// driven directly, measured in the same run. Like with like: the same server, the same number of
// transfers in flight, connections opened before timing and reused by both, and both waiting for
// the network the same way (curl_multi_poll underneath) when nothing is ready, taking turns. The
// facility makes a request object per GET as the app does; the baseline re-adds its easy handles.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/web/WebRequest.h"
#include "bench/Figures.h"

namespace {

constexpr int kGets = 1000;
constexpr size_t kBodySize = 4096;
constexpr int kInFlight = 8;
constexpr double kTarget = 1.5;

std::string g_url;
std::vector<double> g_facilityMs;
std::vector<double> g_baselineMs;

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "web bench: %s\n", what.c_str());
  std::exit(1);
}

// Sends `count` GETs keeping kInFlight of them running, frame after frame.
void RunFacilityGets(engine::Engine& engine, std::vector<std::shared_ptr<engine::WebRequest>>& inFlight, int count) {
  int sent = 0, finished = 0;
  while (finished < count) {
    while (sent < count && int(inFlight.size()) < kInFlight) {
      inFlight.push_back(engine::WebRequest::Get(g_url));
      inFlight.back()->SendWebRequest();
      ++sent;
    }
    engine.RunFrame();
    bool any = false;
    for (size_t i = 0; i < inFlight.size();) {
      auto& request = *inFlight[i];
      if (!request.isDone()) {
        ++i;
        continue;
      }
      if (request.result() != engine::WebRequest::Result::Success || request.downloadHandler()->data().size() != kBodySize)
        Fail("request failed: " + request.error());
      ++finished;
      any = true;
      inFlight[i] = std::move(inFlight.back());
      inFlight.pop_back();
    }
    if (!any) engine::WebRequests::Wait(1.0);
  }
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl's multi interface with kInFlight easy handles, each re-added when its GET is done.
class MultiGets {
 public:
  MultiGets() : multi_(curl_multi_init()) {
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, long(kInFlight));
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
    for (auto& slot : slots_) {
      slot.easy = curl_easy_init();
      curl_easy_setopt(slot.easy, CURLOPT_URL, g_url.c_str());
      curl_easy_setopt(slot.easy, CURLOPT_WRITEFUNCTION, &AppendBody);
      curl_easy_setopt(slot.easy, CURLOPT_WRITEDATA, &slot.body);
      curl_easy_setopt(slot.easy, CURLOPT_PRIVATE, &slot);
      curl_easy_setopt(slot.easy, CURLOPT_NOSIGNAL, 1L);
    }
  }
  ~MultiGets() {
    for (auto& slot : slots_) {
      if (slot.added) curl_multi_remove_handle(multi_, slot.easy);
      curl_easy_cleanup(slot.easy);
    }
    curl_multi_cleanup(multi_);
  }

  void Run(int count) {
    int sent = 0, finished = 0;
    for (auto& slot : slots_) Add(slot, sent, count);
    while (finished < count) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      bool any = false;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Slot* slot = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
        long status = 0;
        curl_easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &status);
        if (message->data.result != CURLE_OK || status != 200 || slot->body.size() != kBodySize)
          Fail(curl_easy_strerror(message->data.result));
        curl_multi_remove_handle(multi_, slot->easy);
        slot->added = false;
        ++finished;
        any = true;
        Add(*slot, sent, count);
      }
      if (!any) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

 private:
  struct Slot {
    CURL* easy = nullptr;
    std::string body;
    bool added = false;
  };

  void Add(Slot& slot, int& sent, int count) {
    if (sent >= count) return;
    slot.body.clear();
    curl_multi_add_handle(multi_, slot.easy);
    slot.added = true;
    ++sent;
  }

  CURLM* multi_;
  Slot slots_[kInFlight];
};

// The contenders take turns, first one then the other, so that a change in the machine's load
// weighs on both alike.
void BM_WebGets(benchmark::State& state) {
  engine::WebRequests::SetMaxConnectionsPerHost(kInFlight);
  engine::Engine engine;  // real clock
  std::vector<std::shared_ptr<engine::WebRequest>> inFlight;
  inFlight.reserve(kInFlight);
  MultiGets multi;
  // Opens the connections of both.
  RunFacilityGets(engine, inFlight, kInFlight * 4);
  multi.Run(kInFlight * 4);
  bool facilityFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = Clock::now();
      if (facilityFirst == (turn == 0)) {
        RunFacilityGets(engine, inFlight, kGets);
        g_facilityMs.push_back(MillisSince(start));
      } else {
        multi.Run(kGets);
        g_baselineMs.push_back(MillisSince(start));
      }
    }
    state.SetIterationTime(g_facilityMs.back() / 1000.0);
    facilityFirst = !facilityFirst;
  }
  state.counters["curl_multi_ms"] = bench::Median(g_baselineMs);
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  httplib::Server server;
  // Both contenders keep their connections open while the other runs: threads for all of them.
  server.new_task_queue = [] { return new httplib::ThreadPool(2 * kInFlight + 8); };
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000000);
  server.set_keep_alive_timeout(120);
  const std::string payload(kBodySize, 'x');
  server.Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(payload, "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) Fail("cannot bind a loopback port");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_url = "http://127.0.0.1:" + std::to_string(port) + "/blob";

  // The time shown is the facility's; curl_multi_ms is the baseline's median.
  benchmark::RegisterBenchmark("web/WebRequest_vs_curl_multi_1000_gets", BM_WebGets)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10)
      ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  engine::WebRequests::CloseIdleConnections();
  server.stop();
  serving.join();

  bench::PrintFigure("web_gets", g_facilityMs, g_baselineMs, "ms", kTarget);
  return 0;
}
