// Applying a hot-update difference of 4 KiB files from a loopback server (Loader.HotUpdate: one
// file after another, each checked against its MD5, replaced atomically and recorded with an
// atomic save of the persistent manifest) against plain libcurl fetching the same files one by
// one over one kept-alive connection and storing each the same durable way (atomic replace into
// the same folder), measured in the same run. The difference is the update's own work: frames,
// digests and the per-file manifest saves. Sizes 500, 2,000 and 8,000 show how it grows.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/web/WebRequest.h"
#include "TempDir.h"

namespace {

constexpr size_t kFileSize = 4096;
constexpr double kTarget = 2.0;
const int kSizes[] = {500, 2000, 8000};

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "hot_update bench: %s\n", what.c_str());
  std::exit(1);
}

std::string NameOf(int i) { return "bundles/b" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".ab"; }

// The server's files: distinct 4 KiB bodies, and a Version.txt per size listing the first n.
struct Content {
  std::vector<std::string> bodies;
  std::map<int, std::string> manifests;
};
Content g_content;
std::string g_base;  // "http://127.0.0.1:P/res/"
std::map<int, std::vector<double>> g_updateMs, g_curlMs;

// The update through the loader on the real clock, from an empty persistent manifest.
void BM_HotUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  testsupport::TempDir packaged, persistent;
  engine::Paths::SetPackaged(packaged.path());
  engine::Paths::SetPersistent(persistent.path());
  engine::Engine engine;
  vantaro::GameLaunch::Instance()->assetsFromStreaming = false;
  vantaro::Loader* loader = vantaro::Loader::Instance();
  loader->ServerResPath = g_base + std::to_string(n) + "/";
  for (auto _ : state) {
    engine::fs::DeleteTree(loader->PersistentDataPath);
    *loader->versionConfig_P = vantaro::VersionConfig();
    loader->versionConfig_P->resVersion = 1;
    loader->SaveVersion();
    bool done = false;
    std::string error;
    const auto start = Clock::now();
    loader->HotUpdate([&done] { done = true; }, {}, [&error](const std::string& e) { error = e; });
    while (!done && error.empty()) {
      engine.RunFrame();
      engine::WebRequests::Wait(1.0);
    }
    const double ms = MillisSince(start);
    if (!error.empty()) Fail("the update failed: " + error);
    if (loader->versionConfig_P->fileList.size() != size_t(n)) Fail("the update left files out");
    g_updateMs[n].push_back(ms);
  }
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The same files with one reused easy handle, one after another, each stored durably.
void BM_CurlOneByOne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  testsupport::TempDir folder;
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    const std::string root = folder.path() + "/RES/Android";
    engine::fs::DeleteTree(root);
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      const std::string url = g_base + std::to_string(n) + "/" + NameOf(i);
      body.clear();
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK) Fail("curl failed on " + url);
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      if (status != 200 || body.size() != kFileSize) Fail("bad answer for " + url);
      engine::fs::AtomicReplace(root + "/" + NameOf(i), body);
    }
    g_curlMs[n].push_back(MillisSince(start));
  }
  curl_easy_cleanup(easy);
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  engine::Log::SetTerminal(false);
  const int most = kSizes[std::size(kSizes) - 1];
  for (int i = 0; i < most; ++i) {
    std::string body(kFileSize, static_cast<char>('a' + i % 26));
    const std::string tag = std::to_string(i);
    body.replace(0, tag.size(), tag);
    g_content.bodies.push_back(std::move(body));
  }
  for (int n : kSizes) {
    vantaro::VersionConfig config;
    config.resVersion = 2;
    for (int i = 0; i < n; ++i) config.fileList.insert_or_assign(NameOf(i), vantaro::ResourceFiles::Md5Hex(g_content.bodies[i]));
    g_content.manifests[n] = config.ToFileText();
  }

  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000000);
  server.set_keep_alive_timeout(120);
  server.Get(R"(/res/(\d+)/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    const int n = std::atoi(req.matches[1].str().c_str());
    const std::string name = req.matches[2].str();
    if (name == "Version.txt" && g_content.manifests.contains(n)) {
      res.set_content(g_content.manifests[n], "text/plain");
      return;
    }
    const size_t cut = name.rfind("/file");
    const int i = cut == std::string::npos ? -1 : std::atoi(name.c_str() + cut + 5);
    if (i < 0 || i >= n) {
      res.status = 404;
      return;
    }
    res.set_content(g_content.bodies[i], "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) Fail("cannot bind a loopback port");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_base = "http://127.0.0.1:" + std::to_string(port) + "/res/";

  for (int n : kSizes) {
    const int iterations = n >= 8000 ? 1 : 3;
    benchmark::RegisterBenchmark(("hot_update/HotUpdate_" + std::to_string(n)).c_str(), BM_HotUpdate)
        ->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("hot_update/curl_one_by_one_" + std::to_string(n)).c_str(), BM_CurlOneByOne)
        ->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  engine::WebRequests::CloseIdleConnections();
  server.stop();
  serving.join();

  // How the time grows with the size of the difference, per file.
  for (int n : kSizes) {
    if (g_updateMs[n].empty() || g_curlMs[n].empty()) continue;
    const double update = bench::Median(g_updateMs[n]), curl = bench::Median(g_curlMs[n]);
    std::printf("growth %d files: update %.1f ms (%.3f ms per file), curl %.1f ms (%.3f ms per file), ratio %.2f\n", n,
                update, update / n, curl, curl / n, update / curl);
  }
  bench::PrintFigure("hot_update_2000", g_updateMs[2000], g_curlMs[2000], "ms", kTarget);
  return 0;
}
