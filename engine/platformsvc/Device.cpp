/*
 * Answers device queries from Linux system files and calls, and simulates the clipboard, image
 * picker and URL opening in memory. The setters for the picked image and the URL failure decide
 * what later PickImage and OpenURL calls do. One mutex guards that state, and it is released
 * before callbacks, logging or file writes.
 */
#include "engine/platformsvc/Device.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>

#include "engine/json/Value.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/Activity.h"
#include "engine/platformsvc/Desktop.h"

namespace engine::platformsvc {

namespace {

// A file that cannot be opened gives an empty string, which the callers take as the cue for their
// fallback.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "Unknown";
}

// A stable identifier of this installation that does not give the machine id itself away.
std::string InstallationId() {
  std::string seed = FirstLine("/etc/machine-id");
  if (seed.empty()) {
    // gethostname may omit the terminator when it cuts a name, so the last zero byte is kept out
    // of its reach.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    seed = host;
  }
  // Two FNV-1a 64-bit hashes with different offsets, as 32 hexadecimal digits.
  auto fnv = [&](uint64_t h) {
    // The unsigned char keeps bytes above 127 positive before the XOR, and the product wraps
    // modulo 2^64.
    for (unsigned char c : "vantaro:" + seed) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  std::ostringstream out;
  // setw holds for one output only, so it is repeated; padding each hash to 16 digits keeps the
  // length at 32.
  out << std::hex << std::setfill('0') << std::setw(16) << fnv(14695981039346656037ull) << std::setw(16)
      << fnv(1469598103934665603ull);
  return out.str();
}

}  // namespace

DeviceFacts DesktopDevice::Facts() {
  DeviceFacts f;
  f.model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  if (f.model.empty()) f.model = "PC";
  f.uniqueIdentifier = InstallationId();
  f.processorType = CpuModel();
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
  // Widened before multiplying, as the byte count can exceed an int: 4194304 pages of 4096 bytes
  // give 16384 megabytes. If either query fails, the size is 0.
  f.systemMemorySize = pages > 0 && page > 0 ? static_cast<int>(static_cast<long long>(pages) * page / (1024 * 1024)) : 0;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  f.name = host;
  f.type = "Desktop";
  return f;
}

void DesktopDevice::SetClipboard(std::string text) {
  std::lock_guard lock(mutex_);
  clipboard_ = std::move(text);
}

std::string DesktopDevice::Clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void DesktopDevice::PickImage(std::string_view title, std::string_view mimeType, PickDone done) {
  (void)title;
  (void)mimeType;
  std::optional<std::string> path;
  {
    std::lock_guard lock(mutex_);
    path = picked_;
  }
  // Called on a copy and outside the lock, so the callback may use this device again without
  // deadlocking.
  if (done) done(path);
}

void DesktopDevice::SetPickedImage(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  picked_ = std::move(path);
}

void DesktopDevice::OpenURL(std::string_view url) {
  {
    std::lock_guard lock(mutex_);
    // Throws before anything is stored, so a failed address appears neither in openedUrls() nor in
    // the record file.
    if (!openFailure_.empty()) throw PlatformError(openFailure_);
    opened_.emplace_back(url);
  }
  Log::Info("open URL: " + std::string(url));
  json::Value record = json::Value::EmptyObject();
  record.Set("time", json::Value(UtcTimestamp()));
  record.Set("method", json::Value("OpenURL"));
  record.Set("args", json::Value::EmptyArray()).Push(json::Value(std::string(url)));
  // The result is ignored: a failed append has been logged already, and the address still counts
  // as opened.
  AppendJsonLine(kRecordFile, record);
}

std::vector<std::string> DesktopDevice::openedUrls() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void DesktopDevice::SetOpenUrlFailure(std::string message) {
  std::lock_guard lock(mutex_);
  openFailure_ = std::move(message);
}

}  // namespace engine::platformsvc
