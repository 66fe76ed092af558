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
  static void SetPersistent(std::string path);
};

namespace fs {

bool Exists(const std::string& path);  // file or folder
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);  // none if unreadable
std::optional<std::string> ReadText(const std::string& path);
// Plain writes (create or truncate). Throw IoError on failure.
void WriteBytes(const std::string& path, const void* data, size_t size);
void WriteText(const std::string& path, std::string_view text);
// Creates the folder and its parents; throws IoError on failure.
void CreateDirectories(const std::string& path);
// Deletes a file, or a folder with everything below it; a missing path is not an error.
void DeleteTree(const std::string& path);
bool DeleteFile(const std::string& path);
// Names (not paths) directly below a folder, sorted; empty when it is no folder.
std::vector<std::string> List(const std::string& folder);
std::string Parent(const std::string& path);
std::string Join(std::string_view a, std::string_view b);

// Replaces `path` atomically: writes a temporary file in the same folder, flushes and fsyncs it,
// then renames it over `path` (and syncs the folder). On any failure the old file is untouched,
// the temporary file is removed and IoError is thrown. Creates the folder if needed.
void AtomicReplace(const std::string& path, const void* data, size_t size);
void AtomicReplace(const std::string& path, std::string_view text);

// Test seam: when set, AtomicReplace fails after writing this many bytes of the temporary file,
// as a full disk or a crash would. Reset by setting std::nullopt.
void SetAtomicReplaceFailAfter(std::optional<size_t> bytes);

}  // namespace fs
}  // namespace engine
