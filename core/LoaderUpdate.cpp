// The copy and hot-update side of Loader: filling the persistent folder from the package, and
// bringing it to the server's manifest one file at a time.
//
// Every file goes in through an atomic replace once its whole body has arrived and matched its
// manifest digest, and the persistent manifest is saved (atomically) after every file: a process
// killed at any moment leaves each file either as the manifest records it or unrecorded, and the
// next run fetches whatever is still missing.
#include <optional>
#include <stack>
#include <string>
#include <utility>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {
namespace {

// The record a slot holds, made when a script or an earlier step left it empty.
VersionConfig& Manifest(std::shared_ptr<VersionConfig>& slot) {
  if (!slot) slot = std::make_shared<VersionConfig>();
  return *slot;
}

// Replaces the record in place, so a script holding the slot's record sees the new content.
void Assign(std::shared_ptr<VersionConfig>& slot, VersionConfig value) { Manifest(slot) = std::move(value); }

// The save after each entry of an update: atomic, so a killed app finds either record, but not
// waited for on the disk. Every file it records is durable already (its replace synced it), so
// after a power cut the record can only lag behind the files, and a lagging record makes the
// next update fetch those files again. The save at the end of the update is durable.
void RecordVersion(Loader& loader) {
  ResourceFiles::ReplaceWithoutSync(loader.VersionPath_P, Manifest(loader.versionConfig_P).ToFileText());
}

}  // namespace

void Loader::CheckNeedCopyVersion(FlagCallback callBack, TextCallback onError) {
  StartCoroutine(DoCheckNeedCopyVersion(std::move(callBack), std::move(onError)));
}

engine::Task Loader::DoCheckNeedCopyVersion(FlagCallback callBack, TextCallback onError) {
  std::optional<VersionConfig> packaged;
  std::optional<std::string> error;
  VersionCallback got = [&packaged](const VersionConfig& config) { packaged = config; };
  TextCallback failed = [&error](const std::string& text) { error = text; };
  std::string path = VersionPath_S;
  engine::Task fetch = DoLoadVersion(path, got, failed);
  co_await fetch;

  if (!packaged) {
    if (onError) onError(error.value_or("no manifest came from " + path));
    co_return;
  }
  Assign(versionConfig_S, std::move(*packaged));
  if (GameLaunch::Instance()->assetsFromStreaming) {
    if (callBack) callBack(false);
    co_return;
  }
  if (!engine::fs::IsFile(VersionPath_P)) {
    if (callBack) callBack(true);
    co_return;
  }
  // A persistent manifest that cannot be read describes nothing: the copy rebuilds the folder.
  std::optional<VersionConfig> persistent;
  const std::optional<std::string> text = engine::fs::ReadText(VersionPath_P);
  try {
    if (!text) throw engine::IoError("cannot read " + VersionPath_P);
    persistent = VersionConfig::Parse(*text);
  } catch (const std::exception& e) {
    engine::Log::Warning("the persistent manifest " + VersionPath_P + " is unusable (" + e.what() +
                         "); the packaged resources are copied again");
  }
  if (!persistent) {
    if (callBack) callBack(true);
    co_return;
  }
  Assign(versionConfig_P, std::move(*persistent));
  const bool older = versionConfig_P->resVersion < versionConfig_S->resVersion;
  if (callBack) callBack(older);
}

void Loader::CopyRes(Callback onComplete, ProgressCallback onChange, TextCallback onError) {
  try {
    engine::fs::DeleteTree(PersistentDataPath);
    engine::fs::CreateDirectories(PersistentDataPath);
  } catch (const engine::IoError& e) {
    const std::string text = e.what();
    engine::Log::Error("CopyFiles:" + text);
    if (onError) onError(text);
    return;
  }
  std::stack<std::string> names;
  for (const auto& entry : Manifest(versionConfig_S).fileList) names.push(entry.first);
  StartCoroutine(CopyFiles(std::move(names), std::move(onComplete), std::move(onChange), std::move(onError)));
}

engine::Task Loader::CopyFiles(std::stack<std::string> _Names, Callback onComplete, ProgressCallback onChange,
                               TextCallback onError) {
  engine::Ref<Loader> self(this);
  const size_t count = _Names.size();
  size_t index = 0;
  while (!_Names.empty()) {
    ++index;
    if (onChange) onChange(static_cast<float>(index) / static_cast<float>(count));
    if (!self) co_return;
    std::string name = std::move(_Names.top());
    _Names.pop();

    std::optional<std::string> error = ResourceFiles::UnsafeName(name, PersistentDataPath);
    if (!error) {
      std::string destination = PersistentDataPath + "/" + name;
      std::string source = StreamingAssetsPath + "/" + name;
      engine::fs::DeleteFile(destination);
      auto trip = engine::WebRoundTrip(engine::WebRequest::Get(source));
      engine::WebResponse response = co_await trip;
      if (!self) co_return;
      if (!response.ok()) {
        error = response.error.empty() ? "cannot read " + source : response.error;
      } else {
        const auto& files = Manifest(versionConfig_S).fileList;
        auto listed = files.find(name);
        error = ResourceFiles::DigestMismatch(name, response.body, listed == files.end() ? "" : listed->second);
        if (!error) {
          try {
            engine::fs::AtomicReplace(destination, response.body);
          } catch (const engine::IoError& e) {
            error = e.what();
          }
        }
      }
    }
    if (error) {
      engine::Log::Error("CopyFiles:" + *error);
      if (onError) onError(*error);
      co_return;
    }
  }

  co_await engine::NextFrame{};
  if (!self) co_return;
  versionConfig_P = std::make_shared<VersionConfig>(Manifest(versionConfig_S));
  try {
    SaveVersion();
  } catch (const engine::IoError& e) {
    const std::string text = e.what();
    engine::Log::Error("CopyFiles:" + text);
    if (onError) onError(text);
    co_return;
  }
  if (onComplete) onComplete();
}

void Loader::DeleteDirectory(const std::string& path) {
  if (engine::fs::IsDirectory(path)) engine::fs::DeleteTree(path);
}

void Loader::HotUpdate(Callback onComplete, ProgressCallback onChange, TextCallback onError) {
  StartCoroutine(DoHotUpdate(std::move(onComplete), std::move(onChange), std::move(onError)));
}

engine::Task Loader::DoHotUpdate(Callback onComplete, ProgressCallback onChange, TextCallback onError) {
  if (GameLaunch::Instance()->assetsFromStreaming) {
    if (onComplete) onComplete();
    co_return;
  }
  std::optional<VersionConfig> server;
  std::optional<std::string> error;
  VersionCallback got = [&server](const VersionConfig& config) { server = config; };
  TextCallback failed = [&error](const std::string& text) { error = text; };
  std::string path = ServerResPath + "Version.txt";
  engine::Task fetch = DoLoadVersion(path, got, failed);
  co_await fetch;

  if (!server) {
    if (onError) onError(error.value_or("no manifest came from " + path));
    co_return;
  }
  Assign(versionConfig_Server, std::move(*server));
  // A process killed in the middle of a save or a replace leaves its temporary files behind.
  ResourceFiles::RemoveStaleTemporaries(PersistentDataPath);
  ResourceFiles::DropSpare(VersionPath_P);
  const VersionConfig& local = Manifest(versionConfig_P);
  if (local.resVersion < versionConfig_Server->resVersion) {
    // An empty difference still runs the task: an update killed between recording its last file
    // and moving the version only has the version left to move.
    std::stack<DownLoadFileInfo> difference = local.CompareVersion(*versionConfig_Server);
    std::string serverAssetPath = ServerResPath;
    engine::Task update = DoOperationBundles(serverAssetPath, std::move(difference), onComplete, onChange, onError);
    co_await update;
    co_return;
  }
  if (onComplete) onComplete();
}

engine::Task Loader::DoOperationBundles(std::string serverAssetPath, std::stack<DownLoadFileInfo> _fileStack,
                                        Callback onComplete, ProgressCallback onChange, TextCallback onError) {
  engine::Ref<Loader> self(this);
  const size_t total = _fileStack.size();
  size_t index = 0;
  std::optional<std::string> error;
  while (!error && !_fileStack.empty()) {
    DownLoadFileInfo entry = std::move(_fileStack.top());
    _fileStack.pop();
    ++index;
    if (onChange) onChange(static_cast<float>(index) / static_cast<float>(total));
    if (!self) co_return;

    error = ResourceFiles::UnsafeName(entry.fileName, PersistentDataPath);
    if (error) break;
    std::string destination = PersistentDataPath + "/" + entry.fileName;

    if (entry.fileOperation == DownLoadFileInfo::kDelete) {
      // The file goes first: killed in between, the manifest still lists it and the next run
      // deletes it again, rather than leaving a file that nothing records.
      try {
        if (engine::fs::IsFile(destination)) {
          if (!engine::fs::DeleteFile(destination)) throw engine::IoError("cannot delete " + destination);
          ResourceFiles::SyncFolder(engine::fs::Parent(destination));
        }
        Manifest(versionConfig_P).DelFile(entry.fileName);
        RecordVersion(*this);
      } catch (const engine::IoError& e) {
        error = e.what();
      }
      continue;
    }

    // The file in place stays until the new one has arrived whole and verified: a failed download
    // leaves it with its manifest entry, which still describes it.
    std::string url = ResourceFiles::FileUrl(serverAssetPath, entry.fileName);
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
    ResourceFiles::Limit(*request);
    auto trip = engine::WebRoundTrip(std::move(request));
    engine::WebResponse response = co_await trip;
    if (!self) co_return;
    if (!response.ok()) {
      error = response.error;
      break;
    }
    error = ResourceFiles::DigestMismatch(entry.fileName, response.body, entry.fileMD5);
    if (error) break;
    try {
      engine::fs::AtomicReplace(destination, response.body);
      VersionConfig& local = Manifest(versionConfig_P);
      if (entry.fileOperation == DownLoadFileInfo::kAdd && !local.fileList.contains(entry.fileName))
        local.AddFile(entry.fileName, entry.fileMD5);
      else
        local.UpdateFile(entry.fileName, entry.fileMD5);
      RecordVersion(*this);
    } catch (const engine::IoError& e) {
      error = e.what();
      break;
    }
    co_await engine::NextFrame{};
    if (!self) co_return;
  }

  if (!error) {
    Manifest(versionConfig_P).resVersion = Manifest(versionConfig_Server).resVersion;
    try {
      SaveVersion();
    } catch (const engine::IoError& e) {
      error = e.what();
    }
  }
  ResourceFiles::DropSpare(VersionPath_P);
  if (error) {
    if (onError) onError(*error);
    engine::Log::Error("DoOperationBundles:" + *error);
    co_return;
  }
  if (onComplete) onComplete();
}

}  // namespace vantaro
