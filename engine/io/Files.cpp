/*
 * Keeps the two configured folders and wraps the POSIX file calls, from plain reads and writes to
 * atomic replaces. Both kinds of replace write a temporary file beside the target and rename it
 * over the target, so a reader opening the path gets either the old content or the new.
 * AtomicReplace flushes the file before its rename and syncs the folder afterwards. ReplaceBatch
 * renames at once, keeps the descriptors open and leaves the flushing to Sync. Queries answer
 * failure with false, none or an empty list, while writes, renames and folder creation throw
 * IoError.
 */
#include "engine/io/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::string g_packaged;
std::string g_persistent;
uint64_t g_packagedGeneration = 0;

// A lone "/" stays, since cutting it would leave an empty path: "a/b//" gives "a/b".
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw IoError(what + " " + path + ": " + std::strerror(err));
}

// Closes a descriptor on every way out of a scope unless released.
class Fd {
 public:
  // A negative number, as a failed open returns, is accepted and never closed by the destructor.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor number a second time.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over; the caller closes it.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the result: close can surface a deferred write error.
  int Close() {
    int rc = ::close(fd_);
    // Cleared even when close failed: Linux has freed the number by then and may have given it to
    // another thread, so the destructor must not close it again.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Writes everything, retrying short writes and interrupted calls; false with errno on failure.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After a short write the rest follows: of 10 bytes with 4 written, 6 remain, starting at data
    // + 4.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::mutex g_seamMutex;
std::optional<size_t> g_failAfter;

// Returns a copy taken under the lock, so a caller tests and uses the same value even if another
// thread resets it meanwhile.
std::optional<size_t> FailAfter() {
  std::lock_guard lock(g_seamMutex);
  return g_failAfter;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a fresh temporary file beside `path`; its name is unique within the process and,
// through O_EXCL, never one that already exists.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  static std::atomic<uint64_t> counter{0};
  std::string folder = fs::Parent(path);
  // With process 42 and counter 0, "a/b.json" gives "a/.b.json.tmp-42-0" and "/c" gives
  // "/.c.tmp-42-0". Staying in the target's folder keeps the later rename within one file system.
  // RemoveStrayTemporaries parses this pattern, so the two must change together.
  std::string prefix = (folder.empty() ? "" : (folder == "/" ? "/" : folder + "/")) + "." +
                       BaseName(path) + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + std::to_string(counter.fetch_add(1));
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another number; any other error goes back at once, with
    // errno for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Temporary files of earlier replaces of `path` whose process has ended (killed before its
// rename) are removed. A live process's file, this process's own included (another thread may be
// replacing the same file), is left alone.
void RemoveStrayTemporaries(const std::string& path) {
  const std::string folder = fs::Parent(path);
  const std::string prefix = "." + BaseName(path) + ".tmp-";
  for (const std::string& name : fs::List(folder.empty() ? "." : folder)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // ".<name>.tmp-<pid>-<counter>"
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(digits, &end, 10);
    // The text between the prefix and the next "-" must be a positive number that fits a pid. Zero
    // and negative values have to be kept from kill, which takes them as process groups.
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > INT32_MAX) continue;
    if (pid == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it
    // gone; EPERM, for one, means it lives under another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string stray = folder.empty() ? name : fs::Join(folder, name);
    // ENOENT is no failure: another process may have cleaned up the same file first.
    if (::unlink(stray.c_str()) != 0 && errno != ENOENT)
      Log::Warning("cannot remove the stray temporary file " + stray + ": " + std::strerror(errno));
  }
}

}  // namespace

const std::string& Paths::packaged() { return g_packaged; }
const std::string& Paths::persistent() { return g_persistent; }
void Paths::SetPackaged(std::string path) {
  g_packaged = TrimTrailingSlashes(std::move(path));
  // Counts even when the same path is set again.
  ++g_packagedGeneration;
}
uint64_t Paths::packagedGeneration() { return g_packagedGeneration; }
void Paths::SetPersistent(std::string path) { g_persistent = TrimTrailingSlashes(std::move(path)); }

namespace fs {

// stat follows links, so a link whose target is gone counts as missing, and so does a path that
// cannot be examined.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st;
  // On Linux a folder opens for reading without error, so it is turned away here rather than by
  // open.
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  std::vector<uint8_t> bytes;
  // The size is a hint only: files that grow, shrink or report 0 (as /proc does) read whole.
  bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 4096);
  size_t used = 0;
  for (;;) {
    // A full buffer doubles before the next read, because a read of 0 bytes would look like the
    // end of the file. A file of 10 bytes fills its 10, grows to 20, reads 0 and is cut back to
    // 10.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

std::optional<std::string> ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void WriteBytes(const std::string& path, const void* data, size_t size) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) Fail("cannot write", path, errno);
  if (!WriteAll(fd.get(), static_cast<const uint8_t*>(data), size)) Fail("cannot write", path, errno);
  // Closed by hand because the destructor would drop the error.
  if (fd.Close() != 0) Fail("cannot write", path, errno);
}

void WriteText(const std::string& path, std::string_view text) {
  WriteBytes(path, text.data(), text.size());
}

void CreateDirectories(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw IoError("cannot create folder " + path + ": " + ec.message());
  // Makes sure that a folder really stands at the path, and not a file of that name.
  if (!IsDirectory(path)) Fail("cannot create folder", path, ENOTDIR);
}

void DeleteTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw IoError("cannot delete " + path + ": " + ec.message());
}

bool DeleteFile(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a link to a folder counts as a file: the link goes and the
  // folder stays.
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

void Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw IoError("cannot rename " + from + " to " + to + ": " + std::strerror(errno));
}

std::vector<std::string> List(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Copied at once, since the entry's memory may be reused by the next readdir.
    names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir gives no defined order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> RelativeNameProblem(std::string_view name) {
  if (name.empty()) return std::string("is empty");
  if (name.find('\0') != std::string_view::npos) return std::string("holds a NUL");
  if (name.find('\\') != std::string_view::npos) return std::string("holds a backslash");
  if (name.front() == '/') return std::string("is an absolute path");
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return std::string("starts with a drive letter");
  // The bound includes name.size() so that the empty segment after a final "/" is still seen.
  // "dir/" comes round with start 4 and slash 4, which reads as a folder; "a//b" finds its empty
  // segment at 2, before the end.
  for (size_t start = 0; start <= name.size();) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, slash - start);
    if (segment.empty()) return std::string(slash == name.size() ? "names a folder" : "holds an empty segment");
    if (segment == ".") return std::string("holds a \".\" segment");
    if (segment == "..") return std::string("holds a \"..\" segment");
    start = slash + 1;
  }
  return std::nullopt;
}

std::string Parent(const std::string& path) {
  std::string trimmed = TrimTrailingSlashes(path);
  size_t slash = trimmed.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  // Trimmed again because separators may be doubled: "a//b" is cut to "a/" and ends as "a".
  return TrimTrailingSlashes(trimmed.substr(0, slash));
}

std::string Join(std::string_view a, std::string_view b) {
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  // An empty `a` gives a relative path, as the leading slashes of `b` are already gone.
  if (a.empty()) return std::string(b);
  while (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
  std::string joined(a);
  if (b.empty()) return joined;
  // Only the root still ends in "/" here, so Join("/", "b") is "/b" and not "//b".
  if (joined.back() != '/') joined += '/';
  joined += b;
  return joined;
}

void AtomicReplace(const std::string& path, const void* data, size_t size) {
  std::string folder = Parent(path);
  // A bare file name has the parent "", for which this does nothing.
  CreateDirectories(folder);

  RemoveStrayTemporaries(path);
  std::string tempPath;
  Fd fd(CreateTemporary(path, tempPath));
  if (fd.get() < 0) Fail("cannot create a temporary file for", path, errno);

  // From here on every failure removes the temporary file and leaves `path` as it was.
  auto fail = [&](const char* what, int err) {
    // The descriptor is already given up when Close itself failed, so it is closed only if still
    // held.
    if (fd.get() >= 0) fd.Close();
    ::unlink(tempPath.c_str());
    Fail(what, path, err);
  };

  const auto* bytes = static_cast<const uint8_t*>(data);
  // The limit is capped at the content's size, so a large one writes everything and still fails
  // before the rename.
  if (auto limit = FailAfter()) {
    WriteAll(fd.get(), bytes, std::min(*limit, size));
    fail("cannot write", ENOSPC);
  }
  // errno is passed by value, so the close and unlink inside `fail` cannot change the reported
  // cause.
  if (!WriteAll(fd.get(), bytes, size)) fail("cannot write", errno);
  // The content must reach the disk before the rename; otherwise a power loss could leave the new
  // name on a file with missing data.
  if (::fsync(fd.get()) != 0) fail("cannot sync", errno);
  if (fd.Close() != 0) fail("cannot write", errno);
  if (::rename(tempPath.c_str(), path.c_str()) != 0) fail("cannot replace", errno);
  // Past the rename the new content is in place, so a folder that cannot be synced is not reported
  // as a failed replace.
  SyncFolder(folder);
}

void AtomicReplace(const std::string& path, std::string_view text) {
  AtomicReplace(path, text.data(), text.size());
}

// Sync empties the list, so only descriptors it has not closed are left here.
ReplaceBatch::~ReplaceBatch() {
  for (int fd : files_) ::close(fd);
}

// The folder of a bare name is "", which equals the initial lastFolder_; the check for an empty
// folders_ keeps it from being skipped the first time.
void ReplaceBatch::NoteFolder(const std::string& folder) {
  // Files mostly arrive folder by folder: the last one is checked first.
  if (folder == lastFolder_ && !folders_.empty()) return;
  lastFolder_ = folder;
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
}

void ReplaceBatch::Replace(const std::string& path, const void* data, size_t size) {
  const std::string folder = Parent(path);
  // Consecutive files in one folder skip the look at the disk, because the folder was noted by an
  // earlier change in this batch.
  if (!(folder == lastFolder_ && !folders_.empty()) && !IsDirectory(folder.empty() ? "." : folder))
    CreateDirectories(folder);
  std::string tempPath;
  Fd fd(CreateTemporary(path, tempPath));
  if (fd.get() < 0) Fail("cannot create a temporary file for", path, errno);
  auto fail = [&](const char* what, int err) {
    fd.Close();
    ::unlink(tempPath.c_str());
    Fail(what, path, err);
  };
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (auto limit = FailAfter()) {
    WriteAll(fd.get(), bytes, std::min(*limit, size));
    fail("cannot write", ENOSPC);
  }
  if (!WriteAll(fd.get(), bytes, size)) fail("cannot write", errno);
  if (::rename(tempPath.c_str(), path.c_str()) != 0) fail("cannot replace", errno);
  // Room is made while `fd` still owns the descriptor. The push_back after release then cannot
  // fail for lack of memory and leak it.
  files_.reserve(files_.size() + 1);
  NoteFolder(folder);
  files_.push_back(fd.release());
  bytes_ += size;
}

bool ReplaceBatch::Remove(const std::string& path) {
  if (!DeleteFile(path)) return false;
  // A deletion changes only the folder's entry, so there is no descriptor to keep, but Sync has to
  // flush the folder.
  NoteFolder(Parent(path));
  return true;
}

void ReplaceBatch::Sync() {
  // Every file's write-back starts first, so the disk works on all of them while the loop waits.
  for (int fd : files_) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  int err = 0;
  for (int fd : files_) {
    // The first error is kept and the loop goes on, so that each descriptor is still flushed and
    // closed.
    if (::fdatasync(fd) != 0 && err == 0) err = errno;
    ::close(fd);
  }
  files_.clear();
  bytes_ = 0;
  for (const std::string& folder : folders_) SyncFolder(folder);
  folders_.clear();
  lastFolder_.clear();
  // Thrown last, when the batch is already empty: it can be used again, but another Sync will not
  // retry these files.
  if (err != 0) Fail("cannot sync", "replaced files", err);
}

void SetAtomicReplaceFailAfter(std::optional<size_t> bytes) {
  std::lock_guard lock(g_seamMutex);
  g_failAfter = bytes;
}

}  // namespace fs
}  // namespace engine
