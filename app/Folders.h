#pragma once
// The folders a command runs on: the packaged folder (read only) and the persistent data folder
// (read and written), handed to the engine as absolute paths with "." and ".." resolved.
#include <optional>
#include <string>
#include <string_view>

namespace vantaro::app {

// An absolute path with "." and ".." resolved and no trailing "/": "./demo/" -> "/home/me/demo".
// An empty path is the current folder.
std::string NormalPath(const std::string& path);

// Sets the packaged folder; throws std::runtime_error naming it when it is no folder.
void UsePackagedFolder(const std::string& path);
// Creates the persistent folder if needed and sets it; throws std::runtime_error naming it when it
// cannot be created or written.
void UsePersistentFolder(const std::string& path);

// The persistent folder of `vantaro run` when none is given: the user's own data folder
// ($XDG_DATA_HOME/vantaro, else ~/.local/share/vantaro), never a shared one, since the app runs
// the scripts it finds there.
std::string DefaultPersistentFolder();
// The demo the build stages beside the program (<build>/demo), when it is there.
std::optional<std::string> StagedDemoFolder();

// Holds a persistent folder for one process: an exclusive lock (flock) on its ".vantaro.lock",
// which names the holding process. Two runs on one folder would race on its files. The lock goes
// with the process, however it ends.
class FolderLock {
 public:
  // Throws std::runtime_error naming the folder and the process that holds it.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// A fresh folder of its own below the system's temporary folder, deleted with everything in it
// when this ends.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vantaro::app
