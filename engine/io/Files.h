#pragma once
// The two folders the app reads and writes, and the file helpers everything else uses.
// Paths are plain UTF-8 texts with "/" separators, as the app composes them.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Paths {
 public:
  // The packaged resources folder (read-only for the app) and the persistent data folder.
  // Set by the program at start and by tests to temporary folders. No trailing "/".
  static const std::string& packaged();
  static const std::string& persistent();
  static void SetPackaged(std::string path);
  // Counts the calls of SetPackaged: what was read from the packaged folder is stale once it moves.
  static uint64_t packagedGeneration();
  static void SetPersistent(std::string path);
};

namespace fs {

bool Exists(const std::string& path);  // file or folder
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);  // none if unreadable
std::optional<std::string> ReadText(const std::string& path);
// Size in bytes of a file; none when it is no readable file.
std::optional<uint64_t> FileSize(const std::string& path);
// Plain writes (create or truncate) into an existing folder. Throw IoError on failure.
void WriteBytes(const std::string& path, const void* data, size_t size);
void WriteText(const std::string& path, std::string_view text);
// Creates the folder and its parents; throws IoError on failure.
void CreateDirectories(const std::string& path);
// Deletes a file, or a folder with everything below it; a missing path is not an error, any
// other failure throws IoError.
void DeleteTree(const std::string& path);
// Deletes one file (never a folder); whether a file was deleted.
bool DeleteFile(const std::string& path);
// Renames a file or folder, replacing a file at `to`; throws IoError on failure.
void Rename(const std::string& from, const std::string& to);
// Swaps two existing paths atomically. False when the file system cannot (nothing changed then);
// throws IoError on any other failure.
bool Exchange(const std::string& a, const std::string& b);
// Names (not paths) directly below a folder, sorted; empty when it is no folder.
std::vector<std::string> List(const std::string& folder);
// Why `name` cannot be a relative file name below a folder, or none when it can: empty, holding a
// NUL or a backslash, absolute, starting with a drive letter, or with a segment that is empty, "."
// or ".." ("a//b", "dir/", "./a", "../a"). Dots inside a segment are ordinary ("skin..v2.ab").
// The packer names its output by this rule and the app checks the manifests' names by it.
std::optional<std::string> RelativeNameProblem(std::string_view name);
// The folder part: "a/b/c" -> "a/b", "/c" -> "/", "c" -> "".
std::string Parent(const std::string& path);
// `a` + "/" + `b` with exactly one separator between them; a leading "/" of `b` is taken as
// that separator (Join(persistent, "/RES") is below persistent), never as an absolute path.
std::string Join(std::string_view a, std::string_view b);

// Makes what was renamed or created in a folder durable (fsync of the folder; a folder that
// cannot be synced is logged, never an error). In the browser the persistent folder lives in
// memory backed by IndexedDB: this schedules bringing IndexedDB up to date.
void SyncFolder(const std::string& folder);

// Replaces `path` atomically: writes a temporary file in the same folder, flushes and fsyncs it,
// then renames it over `path` (and syncs the folder). On any failure the old file is untouched,
// the temporary file is removed and IoError is thrown. Creates the folder if needed.
void AtomicReplace(const std::string& path, const void* data, size_t size);
void AtomicReplace(const std::string& path, std::string_view text);

// Atomic replaces and deletions that wait for the disk together. Each Replace is atomic for a
// killed process at once (a temporary file beside the path, renamed over it once whole), but the
// file and its folder entry reach the disk only at Sync, which flushes every file and folder the
// batch touched: one wait for the disk per batch instead of two per file. Nothing lists a folder.
// Destroying a batch closes its files without waiting. Throws IoError; the old file stays on failure.
class ReplaceBatch {
 public:
  ReplaceBatch() = default;
  ~ReplaceBatch();
  ReplaceBatch(const ReplaceBatch&) = delete;
  ReplaceBatch& operator=(const ReplaceBatch&) = delete;

  // Creates the folder if needed.
  void Replace(const std::string& path, const void* data, size_t size);
  void Replace(const std::string& path, std::string_view text) { Replace(path, text.data(), text.size()); }
  // Deletes a file (never a folder); whether there was one.
  bool Remove(const std::string& path);
  // Files replaced and bytes written since the last Sync.
  size_t files() const { return files_.size(); }
  uint64_t bytes() const { return bytes_; }
  // Waits until everything since the last Sync is on the disk.
  void Sync();

 private:
  void NoteFolder(const std::string& folder);
  std::vector<int> files_;  // open descriptors of the replaced files
  std::vector<std::string> folders_;
  std::string lastFolder_;
  uint64_t bytes_ = 0;
};

// Test seam: when set, AtomicReplace and ReplaceBatch::Replace fail after writing this many bytes (at most the whole
// content) of the temporary file, before the rename, as a full disk or a crash would. Reset by
// setting std::nullopt.
void SetAtomicReplaceFailAfter(std::optional<size_t> bytes);

}  // namespace fs
}  // namespace engine
