#pragma once
// A resource server on 127.0.0.1 for the copy, hot-update and web-bundle tests: a folder of files
// held in memory under "/res/", its "Version.txt" made from them (with their MD5s), a count of the
// requests each file got, and faults a test arms: an error status, a connection dropped in the
// middle of a body, a body that stops arriving, one that never ends, or one that drips a byte at a
// time for ever.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ResourceFiles.h"
#include "core/VersionConfig.h"
#include "tests/engine/web/WebTestServer.h"

namespace hottest {

enum class Fault { None, Status500, Drop, Stall, Endless, Drip };

class ResourceServer {
 public:
  ResourceServer() {
    server_.http().Get(R"(/res/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      Serve(req.matches[1].str(), res);
    });
    server_.Start();
  }
  ~ResourceServer() {
    stopping_ = true;
    server_.Stop();
  }

  // The base address, ending in "/", as Loader.ServerResPath and BundleLoader.serverResPath take it.
  std::string Base() const { return server_.Url("/res/"); }

  void Put(const std::string& name, std::string body) {
    std::lock_guard lock(mutex_);
    files_.insert_or_assign(name, std::move(body));
    if (!order_contains(name)) order_.push_back(name);
  }
  void Remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    files_.erase(name);
    std::erase(order_, name);
  }
  void SetVersion(int64_t version) {
    std::lock_guard lock(mutex_);
    version_ = version;
  }
  // The digest Version.txt gives for `name` instead of the body's own (a corrupted body).
  void SetListedDigest(const std::string& name, std::string digest) {
    std::lock_guard lock(mutex_);
    listed_[name] = std::move(digest);
  }
  // A Version.txt of the test's own making instead of the generated one.
  void SetManifestText(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    manifestText_ = std::move(text);
  }
  // Decides the fault for each file request (the name and how many requests it had before).
  void SetFaults(std::function<Fault(const std::string& name, int previous)> faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
  }

  vantaro::VersionConfig Manifest() const {
    std::lock_guard lock(mutex_);
    return ManifestLocked();
  }
  std::map<std::string, std::string> Files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }
  int Hits(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(name);
    return it == hits_.end() ? 0 : it->second;
  }
  // File names in the order they were requested ("Version.txt" included).
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    hits_.clear();
  }

 private:
  bool order_contains(const std::string& name) const {
    return std::find(order_.begin(), order_.end(), name) != order_.end();
  }

  vantaro::VersionConfig ManifestLocked() const {
    vantaro::VersionConfig config;
    config.resVersion = version_;
    for (const std::string& name : order_) {
      auto listed = listed_.find(name);
      config.fileList.insert_or_assign(
          name, listed != listed_.end() ? listed->second : vantaro::ResourceFiles::Md5Hex(files_.at(name)));
    }
    return config;
  }

  void Serve(const std::string& name, httplib::Response& res) {
    std::string body;
    Fault fault = Fault::None;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(name);
      const int previous = hits_[name]++;
      if (name == "Version.txt") {
        body = manifestText_ ? *manifestText_ : ManifestLocked().ToFileText();
      } else {
        auto it = files_.find(name);
        if (it == files_.end()) {
          res.status = 404;
          res.set_content("no such file: " + name, "text/plain");
          return;
        }
        body = it->second;
        if (faults_) fault = faults_(name, previous);
      }
    }
    switch (fault) {
      case Fault::None:
        res.set_content(body, "application/octet-stream");
        return;
      case Fault::Status500:
        res.status = 500;
        res.set_content("server error", "text/plain");
        return;
      case Fault::Endless:
      case Fault::Drip: {
        // No length and no end: 64 KiB chunks as fast as they go, or a byte every 20 ms.
        const bool drip = fault == Fault::Drip;
        res.set_chunked_content_provider("application/octet-stream", [this, drip](size_t, httplib::DataSink& sink) {
          static const std::string chunk(64 * 1024, 'e');
          if (stopping_) return false;
          if (!drip) return sink.write(chunk.data(), chunk.size());
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return sink.write(chunk.data(), 1);
        });
        return;
      }
      case Fault::Drop:
      case Fault::Stall: {
        // Half the body, then the connection drops, or nothing more comes for a while.
        auto shared = std::make_shared<std::string>(std::move(body));
        const bool stall = fault == Fault::Stall;
        res.set_content_provider(shared->size(), "application/octet-stream",
                                 [this, shared, stall](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) sink.write(shared->data(), shared->size() / 2);
                                   if (stall) {
                                     const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                     while (!stopping_ && std::chrono::steady_clock::now() < until)
                                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                   }
                                   return false;
                                 });
        return;
      }
    }
  }

  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> order_;
  std::map<std::string, std::string> listed_;
  std::optional<std::string> manifestText_;
  std::map<std::string, int> hits_;
  std::vector<std::string> requests_;
  std::function<Fault(const std::string&, int)> faults_;
  int64_t version_ = 1;
  std::atomic<bool> stopping_{false};
  webtest::TestServer server_;  // last: stopped first, while the rest is still alive
};

}  // namespace hottest
