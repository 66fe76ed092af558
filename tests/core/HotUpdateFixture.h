#pragma once
// What the copy and hot-update tests share: a harness with the loader, a resource server, and
// helpers that run the loader's tasks to their end and read the persistent folder back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ManifestJournal.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "tests/core/ResourceServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

namespace hottest {

// What a task handed to its callbacks.
struct Outcome {
  int completes = 0;
  std::vector<std::string> errors;
  std::vector<float> progress;
  bool done() const { return completes + static_cast<int>(errors.size()) > 0; }
  bool ok() const { return completes == 1 && errors.empty(); }
};

// A manifest's entries, whatever their order.
inline std::map<std::string, std::string> Entries(const vantaro::VersionConfig& config) {
  return {config.fileList.begin(), config.fileList.end()};
}

inline void WriteFile(const std::string& path, const std::string& body) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteText(path, body);
}

// Every file below `folder` (relative name → content), leaving out `except`.
inline std::map<std::string, std::string> FilesBelow(const std::string& folder, const std::string& except = "") {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = std::filesystem::relative(it->path(), folder).generic_string();
    if (name == except) continue;
    files[name] = engine::fs::ReadText(it->path().string()).value_or("<unreadable>");
  }
  return files;
}

// The names in which two folders (name → content) differ, for a failure message.
inline std::string Differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [name, body] : a)
    if (auto it = b.find(name); it == b.end() || it->second != body) out += " " + name;
  for (const auto& [name, body] : b)
    if (!a.contains(name)) out += " " + name;
  return out;
}

class HotUpdateFixture : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    vantaro::GameLaunch::Instance()->assetsFromStreaming = false;
    loader = vantaro::Loader::Instance();
    loader->ServerResPath = server.Base();
  }
  void TearDown() override {
    engine::fs::SetAtomicReplaceFailAfter(std::nullopt);
    vantaro::ResourceFiles::SetVerifyMD5(true);
  }

  vantaro::Loader::Callback Completed(Outcome& o) {
    return [&o] { ++o.completes; };
  }
  vantaro::Loader::ProgressCallback Progressed(Outcome& o) {
    return [&o](float f) { o.progress.push_back(f); };
  }
  vantaro::Loader::TextCallback Failed(Outcome& o) {
    return [&o](const std::string& e) { o.errors.push_back(e); };
  }

  // Runs frames until the outcome is in, and two more (a second callback would show up there).
  void Finish(Outcome& o, const std::function<void()>& afterFrame = {}) {
    const bool answered = testsupport::RunFramesUntil(*this, [&] {
      if (afterFrame) afterFrame();
      return o.done();
    });
    ASSERT_TRUE(answered) << "the task never called back";
    RunFrames(2);
  }

  Outcome HotUpdate(const std::function<void()>& afterFrame = {}) {
    Outcome o;
    loader->HotUpdate(Completed(o), Progressed(o), Failed(o));
    Finish(o, afterFrame);
    return o;
  }

  // Places files in the persistent folder with a manifest that records them, as a copy would.
  void SeedPersistent(int64_t version, const std::vector<std::pair<std::string, std::string>>& files) {
    vantaro::VersionConfig config;
    config.resVersion = version;
    for (const auto& [name, body] : files) {
      WriteFile(loader->PersistentDataPath + "/" + name, body);
      config.fileList.insert_or_assign(name, vantaro::ResourceFiles::Md5Hex(body));
    }
    *loader->versionConfig_P = config;
    loader->SaveVersion();
  }

  std::map<std::string, std::string> PersistentFiles() const {
    return FilesBelow(loader->PersistentDataPath, "Version.txt");
  }
  // The persistent manifest as the next launch reads it: the file, with the journal of a running
  // or interrupted update replayed onto it.
  std::string PersistentManifestText() const {
    if (!vantaro::ManifestJournal::Exists(loader->VersionPath_P))
      return engine::fs::ReadText(loader->VersionPath_P).value_or("<none>");
    const std::optional<vantaro::VersionConfig> record = vantaro::ManifestJournal::Load(loader->VersionPath_P);
    return record ? record->ToFileText() : "<none>";
  }

  ResourceServer server;
  vantaro::Loader* loader = nullptr;
};

}  // namespace hottest
