#pragma once
// The rule of the files that grow (the log file, the platform services' record files): a write
// that would take a file that is not empty past its limit first keeps the full file as
// "<path>.1", replacing the one kept before, so each pair stays within twice the limit.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace engine {

struct FileRotation {
  // Whether `adding` bytes to a file of `size` bytes must start it anew; a limit of 0 never does.
  static bool Due(uint64_t size, uint64_t adding, uint64_t limit) {
    return limit > 0 && size > 0 && size + adding > limit;
  }
  static std::string KeptPath(const std::string& path) { return path + ".1"; }
  // Moves the full file to KeptPath. Throws std::system_error ("cannot rename A to B: reason").
  static void KeepFull(const std::string& path) {
    const std::string kept = KeptPath(path);
    if (std::rename(path.c_str(), kept.c_str()) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot rename " + path + " to " + kept);
  }
};

}  // namespace engine
