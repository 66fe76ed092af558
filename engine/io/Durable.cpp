#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/Files.h"
#include "engine/log/Log.h"

namespace engine::fs {

void SyncFolder(const std::string& folder) {
  std::string name = folder.empty() ? "." : folder;
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The new file is already in place; a folder that cannot be synced only weakens durability.
  if (::fsync(fd) != 0 && errno != EINVAL) Log::Warning("cannot sync folder " + name + ": " + std::strerror(errno));
  ::close(fd);
}

}  // namespace engine::fs
