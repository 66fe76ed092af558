/*
 * Appends JSON records as lines to files in the persistent folder, and gives access to the desktop
 * configuration and to UTC time text. An append builds its whole text first, lets a file that has
 * reached its limit be set aside, then writes and checks the stream. Failures end in the log and a
 * false result, not in an exception from the file work.
 */
#include "engine/platformsvc/Desktop.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/log/FileRotation.h"
#include "engine/log/Log.h"
#include "engine/settings/PackagedConfig.h"

namespace engine::platformsvc {

const json::Value& DesktopConfig(std::string_view section) { return PackagedConfig::File(kDesktopConfigFile)[section]; }

void ReloadDesktopConfig() { PackagedConfig::Forget(kDesktopConfigFile); }

namespace {
// Atomic because the limit is set and read without a lock; the start value is 1048576 bytes.
std::atomic<uint64_t> g_recordFileLimit{uint64_t{1} << 20};
}  // namespace

void SetRecordFileLimit(uint64_t bytes) { g_recordFileLimit = bytes; }
uint64_t RecordFileLimit() { return g_recordFileLimit; }

bool AppendJsonLines(std::string_view relativePath, const std::vector<json::Value>& records) {
  const std::string path = fs::Join(Paths::persistent(), relativePath);
  std::string text;
  for (const auto& record : records) {
    text += record.Dump();
    text += '\n';
  }
  try {
    fs::CreateDirectories(fs::Parent(path));
    // Without a size there is nothing to set aside, and the append below creates the file.
    const std::optional<uint64_t> size = fs::FileSize(path);
    if (size && FileRotation::Due(*size, text.size(), RecordFileLimit())) {
      try {
        FileRotation::KeepFull(path);
      } catch (const std::system_error& error) {
        // The records still go out; only the bound is lost.
        Log::Error(std::string("desktop platform: ") + error.what());
      }
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the check brings a failed write into the stream state; left to the
    // destructor, it would pass unnoticed.
    out.flush();
    if (!out) throw IoError("cannot write " + path);
  } catch (const std::exception& error) {
    Log::Error(std::string("desktop platform: ") + error.what());
    return false;
  }
  return true;
}

bool AppendJsonLine(std::string_view relativePath, const json::Value& record) {
  return AppendJsonLines(relativePath, {record});
}

std::string UtcTimestamp() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Splits one reading of the clock, so both parts agree: 1700000000123 ms gives 1700000000
  // seconds and the suffix ".123".
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

}  // namespace engine::platformsvc
