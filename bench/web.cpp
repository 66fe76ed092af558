// 1,000 GETs of 4 KiB from a loopback server: through WebRequest driven by the frame loop (many in
// flight, RunFrame until all are done) against plain libcurl easy calls in a loop on one reused
// handle (keep-alive), measured in the same run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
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
constexpr int kInFlight = 32;

std::string g_url;
std::vector<double> g_facilityMs;
std::vector<double> g_baselineMs;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "web bench: %s\n", what.c_str());
  std::exit(1);
}

// Sends `count` GETs keeping kInFlight of them running, one frame after another.
void RunFacilityGets(engine::Engine& engine, std::vector<std::shared_ptr<engine::WebRequest>>& inFlight,
                     int count) {
  int sent = 0, finished = 0;
  while (finished < count) {
    while (sent < count && int(inFlight.size()) < kInFlight) {
      inFlight.push_back(engine::WebRequest::Get(g_url));
      inFlight.back()->SendWebRequest();
      ++sent;
    }
    engine.RunFrame();
    for (size_t i = 0; i < inFlight.size();) {
      auto& request = *inFlight[i];
      if (!request.isDone()) {
        ++i;
        continue;
      }
      if (request.result() != engine::WebRequest::Result::Success ||
          request.downloadHandler()->data().size() != kBodySize)
        Fail("request failed: " + request.error());
      ++finished;
      inFlight[i] = std::move(inFlight.back());
      inFlight.pop_back();
    }
  }
}

void BM_WebRequestGets(benchmark::State& state) {
  engine::Engine engine;  // real clock
  std::vector<std::shared_ptr<engine::WebRequest>> inFlight;
  inFlight.reserve(kInFlight);
  // Opens the connections first: the server's small listen backlog makes a burst of new
  // connections wait for SYN retries, which is not what is measured here.
  RunFacilityGets(engine, inFlight, kInFlight * 4);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunFacilityGets(engine, inFlight, kGets);
    g_facilityMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_EasyLoopGets(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, g_url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kGets; ++i) {
      body.clear();
      const CURLcode code = curl_easy_perform(easy);
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      if (code != CURLE_OK || status != 200 || body.size() != kBodySize) Fail(curl_easy_strerror(code));
    }
    g_baselineMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  curl_easy_cleanup(easy);
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kInFlight + 8); };
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(100000);
  const std::string payload(kBodySize, 'x');
  server.Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(payload, "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) Fail("cannot bind a loopback port");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_url = "http://127.0.0.1:" + std::to_string(port) + "/blob";

  benchmark::RegisterBenchmark("web/WebRequest_1000_gets", BM_WebRequestGets)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5)
      ->UseRealTime();
  benchmark::RegisterBenchmark("web/easy_loop_1000_gets", BM_EasyLoopGets)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  engine::WebRequests::CloseIdleConnections();
  server.stop();
  serving.join();

  bench::PrintFigure("web_gets", g_facilityMs, g_baselineMs, "ms", 1.5);
  return 0;
}
