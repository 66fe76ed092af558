// The copy and hot-update side of Loader: filling the persistent folder from the package, and
// bringing it to the server's manifest one file at a time.
//
// Every file goes in through an atomic replace once its whole body has arrived and matched its
// manifest digest, and is recorded at once in the manifest's journal (ManifestJournal): a process
// killed at any moment leaves each file either as the records say or unrecorded, and the next
// run fetches whatever is still missing. The disk is waited for once per batch of files; the
// journal's doubt records cover what a power cut may take back.
#include <algorithm>
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ManifestJournal.h"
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

// A batch of copied or updated files waits for the disk once, after this many files or bytes.
constexpr size_t kResourceBatchFiles = 64;
constexpr uint64_t kResourceBatchBytes = uint64_t(16) << 20;

// A resource download sent at once, bound to the loader.
std::unique_ptr<engine::WebRoundTrip> SendFetch(Loader& loader, const std::string& base, const std::string& name) {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(ResourceFiles::FileUrl(base, name));
  ResourceFiles::Limit(*request);
  auto trip = std::make_unique<engine::WebRoundTrip>(std::move(request));
  trip->Send(engine::Ref<engine::Object>(static_cast<engine::Object*>(&loader)));
  return trip;
}

// A copy that stops: one error line, and the caller told why.
void CopyFailed(const Loader::TextCallback& onError, const std::string& text) {
  engine::Log::Error("CopyFiles:" + text);
  if (onError) onError(text);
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
    ManifestJournal::Recover(VersionPath_P, PersistentDataPath, *persistent);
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
    CopyFailed(onError, e.what());
    return;
  }
  std::stack<std::string> names;
  for (const auto& entry : Manifest(versionConfig_S).fileList) names.push(entry.first);
  StartCoroutine(CopyFiles(std::move(names), std::move(onComplete), std::move(onChange), std::move(onError)));
}

engine::Task Loader::CopyFiles(std::stack<std::string> _Names, Callback onComplete, ProgressCallback onChange,
                               TextCallback onError) {
  engine::Ref<Loader> self(this);
  engine::fs::ReplaceBatch written;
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
            written.Replace(destination, response.body);
            if (written.files() >= kResourceBatchFiles || written.bytes() >= kResourceBatchBytes) written.Sync();
          } catch (const engine::IoError& e) {
            error = e.what();
          }
        }
      }
    }
    if (error) {
      CopyFailed(onError, *error);
      co_return;
    }
  }

  co_await engine::NextFrame{};
  if (!self) co_return;
  versionConfig_P = std::make_shared<VersionConfig>(Manifest(versionConfig_S));
  try {
    written.Sync();  // the manifest records only files that are on the disk
    SaveVersion();
  } catch (const engine::IoError& e) {
    CopyFailed(onError, e.what());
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
  if (ManifestJournal::Exists(VersionPath_P)) {
    // An update of this process was cut off (its Loader went away) and no copy check has taken
    // its records in since: the records on the disk describe the folder, not the one in memory.
    try {
      std::optional<VersionConfig> recorded;
      if (const std::optional<std::string> text = engine::fs::ReadText(VersionPath_P)) recorded = VersionConfig::Parse(*text);
      if (recorded) {
        ManifestJournal::Recover(VersionPath_P, PersistentDataPath, *recorded);
        Assign(versionConfig_P, std::move(*recorded));
      }
    } catch (const std::exception& e) {
      const std::string text = e.what();
      engine::Log::Error("DoOperationBundles:" + text);
      if (onError) onError(text);
      co_return;
    }
  }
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
  std::vector<DownLoadFileInfo> entries;
  entries.reserve(_fileStack.size());
  for (; !_fileStack.empty(); _fileStack.pop()) entries.push_back(std::move(_fileStack.top()));
  const size_t total = entries.size();
  std::optional<std::string> error;
  engine::fs::ReplaceBatch files;
  ManifestJournal journal(VersionPath_P);
  // Entries before this one are declared in doubt since the last commit.
  size_t declaredEnd = 0;
  // The next download, sent when the entry before it is in place: it travels while that entry
  // waits out its frame, so each entry takes one frame.
  std::unique_ptr<engine::WebRoundTrip> ahead;
  size_t aheadIndex = total;
  for (size_t i = 0; !error && i < total; ++i) {
    const DownLoadFileInfo& entry = entries[i];
    if (onChange) onChange(static_cast<float>(i + 1) / static_cast<float>(total));
    if (!self) co_return;

    error = ResourceFiles::UnsafeName(entry.fileName, PersistentDataPath);
    if (error) break;
    std::string destination = PersistentDataPath + "/" + entry.fileName;
    try {
      if (i >= declaredEnd) {
        declaredEnd = std::min(total, i + kResourceBatchFiles);
        std::vector<std::string> names;
        names.reserve(declaredEnd - i);
        for (size_t j = i; j < declaredEnd; ++j) names.push_back(entries[j].fileName);
        journal.Doubt(names);
        journal.Sync();
      }
      if (entry.fileOperation == DownLoadFileInfo::kDelete) {
        // The file goes first: killed in between, the records still list it and the next run
        // deletes it again, rather than leaving a file that nothing records.
        if (engine::fs::IsFile(destination) && !files.Remove(destination))
          throw engine::IoError("cannot delete " + destination);
        VersionConfig& local = Manifest(versionConfig_P);
        if (local.fileList.contains(entry.fileName)) {
          local.DelFile(entry.fileName);
          journal.Remove(entry.fileName);
        }
        if (i + 1 == declaredEnd) {
          files.Sync();
          journal.Commit();
        }
        continue;
      }
    } catch (const engine::IoError& e) {
      error = e.what();
      break;
    }

    // The file in place stays until the new one has arrived whole and verified: a failed download
    // leaves it with its record, which still describes it.
    std::unique_ptr<engine::WebRoundTrip> trip =
        aheadIndex == i ? std::move(ahead) : SendFetch(*this, serverAssetPath, entry.fileName);
    aheadIndex = total;
    engine::WebRoundTrip& arriving = *trip;
    engine::WebResponse response = co_await arriving;
    if (!self) co_return;
    trip.reset();
    if (!response.ok()) {
      error = response.error;
      break;
    }
    error = ResourceFiles::DigestMismatch(entry.fileName, response.body, entry.fileMD5);
    if (error) break;
    try {
      files.Replace(destination, response.body);
      VersionConfig& local = Manifest(versionConfig_P);
      if (!local.fileList.contains(entry.fileName)) {
        if (entry.fileOperation == DownLoadFileInfo::kAdd) {
          local.AddFile(entry.fileName, entry.fileMD5);
          journal.Set(entry.fileName, entry.fileMD5);
        }
      } else {
        local.UpdateFile(entry.fileName, entry.fileMD5);
        journal.Set(entry.fileName, entry.fileMD5);
      }
      // The batch on the disk, then its records settled; the next entry opens a new batch.
      if (i + 1 == declaredEnd || files.bytes() >= kResourceBatchBytes) {
        files.Sync();
        journal.Commit();
        declaredEnd = i + 1;
      }
    } catch (const engine::IoError& e) {
      error = e.what();
      break;
    }
    size_t next = i + 1;
    while (next < total && entries[next].fileOperation == DownLoadFileInfo::kDelete) ++next;
    if (next < total && !ResourceFiles::UnsafeName(entries[next].fileName, PersistentDataPath)) {
      ahead = SendFetch(*this, serverAssetPath, entries[next].fileName);
      aheadIndex = next;
    }
    co_await engine::NextFrame{};
    if (!self) co_return;
  }
  ahead.reset();  // a download ahead of a failed entry is not wanted

  // The records are saved whole only once the files they describe are on the disk; until then
  // the journal keeps them, with the doubt the next launch resolves.
  bool settled = true;
  try {
    files.Sync();
    journal.Commit();
  } catch (const engine::IoError& e) {
    settled = false;
    if (!error) error = e.what();
  }
  if (settled) {
    if (!error) Manifest(versionConfig_P).resVersion = Manifest(versionConfig_Server).resVersion;
    try {
      SaveVersion();
    } catch (const engine::IoError& e) {
      if (!error) error = e.what();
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
