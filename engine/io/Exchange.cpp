/*
 * Swaps two paths in one step through renameat2; false means the exchange is unsupported here, and
 * other errors throw with both names.
 */
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "engine/io/Files.h"

namespace engine::fs {

bool Exchange(const std::string& a, const std::string& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) return false;
  throw IoError("cannot exchange " + a + " and " + b + ": " + std::strerror(errno));
}

}  // namespace engine::fs
