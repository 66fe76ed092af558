/*
 * Resolves and checks the folders a command works on, and holds or cleans them up. The two Use
 * functions normalise a path, test it and pass it to the engine as their last step, so a failed
 * check leaves the engine's setting alone. FolderLock ties a folder to an open descriptor, and
 * TemporaryFolder shares a list with an exit handler so that either can do the deleting.
 */
#include "app/Folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"

namespace vantaro::app {
namespace stdfs = std::filesystem;

// Works on the text of the path, so the folder need not exist and symbolic links stay unresolved.
std::string NormalPath(const std::string& path) {
  std::error_code ec;
  stdfs::path absolute = stdfs::absolute(path.empty() ? stdfs::path(".") : stdfs::path(path), ec);
  if (ec) throw std::runtime_error("cannot resolve the path '" + path + "': " + ec.message());
  // Normalising "/home/me/demo/." leaves "/home/me/demo/", hence the loop that strips the slash;
  // its size test spares the root "/".
  std::string normal = absolute.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

void UsePackagedFolder(const std::string& path) {
  const std::string folder = NormalPath(path);
  if (!engine::fs::IsDirectory(folder)) throw std::runtime_error("no packaged folder at " + folder);
  engine::Paths::SetPackaged(folder);
}

void UsePersistentFolder(const std::string& path) {
  const std::string folder = NormalPath(path);
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("cannot create the persistent folder " + folder + ": " + ec.message());
  if (!engine::fs::IsDirectory(folder)) throw std::runtime_error("the persistent folder " + folder + " is not a folder");
  // A file actually written, not the permission bits: they do not tell for root or read-only mounts.
  std::string probe = folder + "/.vantaro-probe-XXXXXX";
  // mkstemp replaces the X's in place, so probe holds the real file name when it is unlinked.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) throw std::runtime_error("cannot write to the persistent folder " + folder + ": " + std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  engine::Paths::SetPersistent(folder);
}

std::string DefaultPersistentFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty or relative value is passed over and HOME is tried instead, so the result is an
  // absolute path.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/vantaro";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/vantaro";
  throw std::runtime_error("no home folder to keep the persistent data in: give --persistent DIR");
}

std::optional<std::string> StagedDemoFolder() {
  std::error_code ec;
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // Two levels up from the program: /build/bin/vantaro gives /build/demo.
  const stdfs::path staged = exe.parent_path().parent_path() / "demo";
  if (!stdfs::is_directory(staged / "Scenes", ec) || !stdfs::is_regular_file(staged / "RES/Android/Version.txt", ec))
    return std::nullopt;
  return staged.string();
}

FolderLock::FolderLock(const std::string& folder) {
  const std::string path = engine::PersistentPath(folder, engine::Persistent::Lock);
  // Opened without O_TRUNC, because the holder's number must survive until the lock is won.
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor and with it the
  // lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved now because pread and close may overwrite errno. The descriptor is closed by hand
    // below, since no destructor runs for an object whose constructor throws.
    const int error = errno;
    char text[32] = {};
    const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
    ::close(fd_);
    fd_ = -1;
    if (error != EWOULDBLOCK) throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
    std::string holder = n > 0 ? std::string(text, size_t(n)) : std::string();
    // Keeps the digits, so "4211\n" becomes "4211"; an empty file leaves nothing and the message
    // says "another process".
    holder.erase(std::remove_if(holder.begin(), holder.end(), [](char c) { return c < '0' || c > '9'; }), holder.end());
    throw std::runtime_error("the persistent folder " + folder + " is in use by " +
                             (holder.empty() ? std::string("another process") : "process " + holder) +
                             "; wait for it to end or give another --persistent DIR");
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Without the number the lock holds all the same; a second run then names no process.
  if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
}

// The source gives up its descriptor; otherwise its destructor would close it and release the
// lock.
FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

namespace {

// The temporary folders alive now, so that a script ending the process with os.exit still
// leaves none behind.
std::vector<std::string>& liveTemporaries() {
  // Allocated once and not destroyed, so the list still exists when the exit handler reads it.
  static auto* folders = new std::vector<std::string>;
  return *folders;
}

void RemoveLiveTemporaries() {
  for (const std::string& folder : liveTemporaries()) {
    std::error_code ec;
    stdfs::remove_all(folder, ec);
  }
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  // A static local, so the handler is registered on the first construction and not again for later
  // folders.
  static const bool registered = std::atexit(&RemoveLiveTemporaries) == 0;
  (void)registered;
  std::error_code ec;
  const stdfs::path base = stdfs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("no temporary folder: " + ec.message());
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder in " + base.string() + ": " + std::strerror(errno));
  path_ = NormalPath(pattern);
  liveTemporaries().push_back(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  stdfs::remove_all(path_, ec);
  auto& live = liveTemporaries();
  live.erase(std::remove(live.begin(), live.end(), path_), live.end());
}

}  // namespace vantaro::app
