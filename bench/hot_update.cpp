// Applying a hot-update difference of 4 KiB files from a loopback server (Loader.HotUpdate: one
// file after another, each checked against its MD5, replaced atomically, recorded in the
// manifest's journal, the disk waited for once per batch) against plain libcurl fetching the same
// files one by one over one kept-alive connection and storing each the same durable way (atomic
// replace into the same folder, the disk waited for once per 64 files), taking turns in the same
// run. The difference is the update's own work: frames, digests and records. Sizes 500, 2,000 and
// 8,000 show how it grows.
//
// Two more runs: 2,000 files with the frame loop paced at 60 frames per second as the program
// paces it, in frames per file against the floor of one frame per file (each file waits a frame);
// and 20,000 files in one folder against 200 in one folder, per file, unpaced.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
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
constexpr int kPaced = 2000;
constexpr int kFlatSmall = 200, kFlatLarge = 20000;
constexpr size_t kSyncEvery = 64;

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "hot_update bench: %s\n", what.c_str());
  std::exit(1);
}

// A hundred files per folder, or all in one ("flat").
std::string NameOf(int i, bool flat = false) {
  if (flat) return "flat/file" + std::to_string(i) + ".ab";
  return "bundles/b" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".ab";
}
std::string KeyOf(int n, bool flat = false) { return (flat ? "flat" : "") + std::to_string(n); }

// The server's files: distinct 4 KiB bodies, and a Version.txt per set listing the first n.
struct Content {
  std::vector<std::string> bodies;
  std::map<std::string, std::string> manifests;  // by KeyOf
};
Content g_content;
std::string g_base;  // "http://127.0.0.1:P/res/"
std::map<int, std::vector<double>> g_updateMs, g_curlMs;
std::vector<double> g_pacedFramesPerFile;
std::map<int, std::vector<double>> g_flatMsPerFile;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The update through the loader on the real clock, from an empty persistent manifest.
class UpdateRun {
 public:
  explicit UpdateRun(int n, bool flat = false) : n_(n) {
    engine::Paths::SetPackaged(packaged_.path());
    engine::Paths::SetPersistent(persistent_.path());
    vantaro::GameLaunch::Instance()->assetsFromStreaming = false;
    loader_ = vantaro::Loader::Instance();
    loader_->ServerResPath = g_base + KeyOf(n, flat) + "/";
  }

  // Frames per file with the loop paced as the program's frame loop paces it.
  double RunPaced() {
    Reset();
    bool done = false;
    std::string error;
    loader_->HotUpdate([&done] { done = true; }, {}, [&error](const std::string& e) { error = e; });
    constexpr auto kFrameTime = std::chrono::microseconds(1000000 / 60);
    auto next = Clock::now();
    int64_t frames = 0;
    while (!done && error.empty()) {
      engine_.RunFrame();
      ++frames;
      next += kFrameTime;
      const auto now = Clock::now();
      if (next < now - kFrameTime) next = now;
      std::this_thread::sleep_until(next);
    }
    Check(error);
    return static_cast<double>(frames) / n_;
  }

  double Run() {
    Reset();
    bool done = false;
    std::string error;
    const auto start = Clock::now();
    loader_->HotUpdate([&done] { done = true; }, {}, [&error](const std::string& e) { error = e; });
    while (!done && error.empty()) {
      engine_.RunFrame();
      engine::WebRequests::Wait(1.0);
    }
    const double ms = MillisSince(start);
    Check(error);
    return ms;
  }

 private:
  void Reset() {
    engine::fs::DeleteTree(loader_->PersistentDataPath);
    *loader_->versionConfig_P = vantaro::VersionConfig();
    loader_->versionConfig_P->resVersion = 1;
    loader_->SaveVersion();
  }
  void Check(const std::string& error) {
    if (!error.empty()) Fail("the update failed: " + error);
    if (loader_->versionConfig_P->fileList.size() != size_t(n_)) Fail("the update left files out");
  }

  int n_;
  testsupport::TempDir packaged_, persistent_;
  engine::Engine engine_;  // real clock
  vantaro::Loader* loader_ = nullptr;
};

// The same files with one reused easy handle, one after another, each stored durably: replaced
// atomically, the disk waited for once per 64 files and at the end.
class CurlRun {
 public:
  explicit CurlRun(int n) : n_(n), easy_(curl_easy_init()) {
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  }
  ~CurlRun() { curl_easy_cleanup(easy_); }

  double Run() {
    const std::string root = folder_.path() + "/RES/Android";
    engine::fs::DeleteTree(root);
    const auto start = Clock::now();
    engine::fs::ReplaceBatch files;
    for (int i = 0; i < n_; ++i) {
      const std::string url = g_base + std::to_string(n_) + "/" + NameOf(i);
      body_.clear();
      curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
      long status = 0;
      if (curl_easy_perform(easy_) != CURLE_OK) Fail("curl failed on " + url);
      curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
      if (status != 200 || body_.size() != kFileSize) Fail("bad answer for " + url);
      files.Replace(root + "/" + NameOf(i), body_);
      if (files.files() >= kSyncEvery) files.Sync();
    }
    files.Sync();
    return MillisSince(start);
  }

 private:
  int n_;
  CURL* easy_;
  std::string body_;
  testsupport::TempDir folder_;
};

// Both contenders take turns in every iteration, so a disk that other work slows down slows both.
void BM_Turns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  UpdateRun update(n);
  CurlRun curl(n);
  for (auto _ : state) {
    try {
      g_updateMs[n].push_back(update.Run());
      g_curlMs[n].push_back(curl.Run());
    } catch (const std::exception& e) {
      Fail(e.what());  // a full disk, say: a message and exit 1, not an uncaught exception
    }
  }
}

void BM_Paced(benchmark::State& state) {
  UpdateRun update(kPaced);
  for (auto _ : state) {
    try {
      g_pacedFramesPerFile.push_back(update.RunPaced());
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  }
}

void BM_OneFolder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  UpdateRun update(n, true);
  for (auto _ : state) {
    try {
      g_flatMsPerFile[n].push_back(update.Run() / n);
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  engine::Log::SetTerminal(false);
  const int most = std::max(kSizes[std::size(kSizes) - 1], kFlatLarge);
  for (int i = 0; i < most; ++i) {
    std::string body(kFileSize, static_cast<char>('a' + i % 26));
    const std::string tag = std::to_string(i);
    body.replace(0, tag.size(), tag);
    g_content.bodies.push_back(std::move(body));
  }
  auto publish = [](int n, bool flat) {
    vantaro::VersionConfig config;
    config.resVersion = 2;
    for (int i = 0; i < n; ++i)
      config.fileList.insert_or_assign(NameOf(i, flat), vantaro::ResourceFiles::Md5Hex(g_content.bodies[i]));
    g_content.manifests[KeyOf(n, flat)] = config.ToFileText();
  };
  for (int n : kSizes) publish(n, false);
  publish(kFlatSmall, true);
  publish(kFlatLarge, true);

  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000000);
  server.set_keep_alive_timeout(120);
  server.Get(R"(/res/((?:flat)?(\d+))/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.matches[1].str();
    const int n = std::atoi(req.matches[2].str().c_str());
    const std::string name = req.matches[3].str();
    if (name == "Version.txt" && g_content.manifests.contains(key)) {
      res.set_content(g_content.manifests[key], "text/plain");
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
    const int iterations = n >= 8000 ? 1 : n >= 2000 ? 3 : 5;
    benchmark::RegisterBenchmark(("hot_update/update_and_curl_" + std::to_string(n)).c_str(), BM_Turns)
        ->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
  }
  benchmark::RegisterBenchmark("hot_update/paced_60fps_2000", BM_Paced)
      ->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
  for (int n : {kFlatSmall, kFlatLarge}) {
    benchmark::RegisterBenchmark(("hot_update/one_folder_" + std::to_string(n)).c_str(), BM_OneFolder)
        ->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(n >= kFlatLarge ? 2 : 9)->UseRealTime();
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
  for (int n : {kFlatSmall, kFlatLarge})
    if (!g_flatMsPerFile[n].empty())
      std::printf("one folder %d files: %.3f ms per file\n", n, bench::Median(g_flatMsPerFile[n]));
  bench::PrintFigure("hot_update_2000", g_updateMs[2000], g_curlMs[2000], "ms", kTarget);
  bench::PrintFigure("hot_update_paced_2000", g_pacedFramesPerFile, {1.0}, "frames per file", 1.2, 3);
  bench::PrintFigure("hot_update_20000_one_folder", g_flatMsPerFile[kFlatLarge], g_flatMsPerFile[kFlatSmall],
                     "ms per file", 1.3, 3);
  return 0;
}
