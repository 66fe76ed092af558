/*
 * Times the phases of each engine frame through frame hooks and turns them into CSV rows and an
 * on-screen summary. The constructor registers one hook per phase, each storing a time mark;
 * EndFrame, called after the frame, takes the differences, samples the counters and writes the
 * row. Summary only formats what EndFrame last stored, so it shows zeros before the first whole
 * frame.
 */
#include "app/Profiler.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/Console.h"
#include "engine/asset/Texture.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/loop/Engine.h"
#include "engine/object/Object.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

// The order must be that in which the phases run and must match the columns of kCsvHeader, since
// each part lasts until the next mark.
constexpr engine::FramePhase kMarkedPhases[] = {engine::FramePhase::Input,      engine::FramePhase::Update,
                                                engine::FramePhase::Tasks,      engine::FramePhase::LateUpdate,
                                                engine::FramePhase::Render,     engine::FramePhase::EndOfFrame};

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

void Profiler::CheckCsvPath(const std::string& csv) {
  const auto refuse = [&](int error) {
    throw std::runtime_error("cannot write the profile " + csv + ": " + std::strerror(error));
  };
  if (engine::fs::IsDirectory(csv)) refuse(EISDIR);
  const std::string folder = engine::fs::Parent(csv);
  if (!engine::fs::IsDirectory(folder)) refuse(ENOENT);
  // An existing file must itself be writable; for a new one the folder must allow creating it.
  if (::access(engine::fs::Exists(csv) ? csv.c_str() : folder.c_str(), W_OK) != 0) refuse(errno);
}

Profiler::Profiler(engine::Engine& engine, const std::string& csv) : engine_(engine), csvPath_(csv) {
  if (!csv.empty()) {
    csv_ = std::fopen(csv.c_str(), "w");
    if (csv_ == nullptr) throw std::runtime_error("cannot write the profile " + csv + ": " + std::strerror(errno));
    std::fprintf(csv_, "%s\n", kCsvHeader);
  }
  // Registered after the file is open: if the constructor throws, no destructor runs, and hooks
  // already added would be left pointing at a dead object.
  for (int i = 0; i < kMarks; ++i) {
    hooks_.push_back(engine.AddFrameHook(kMarkedPhases[i], [this, i] {
      marks_[i] = Clock::now();
      marked_[i] = true;
      // ScriptSeconds is a running total, so EndFrame subtracts this value to get the frame's
      // share.
      if (i == 0) scriptAtStart_ = script::State::ScriptSeconds();
    }));
  }
}

Profiler::~Profiler() {
  for (int id : hooks_) engine_.RemoveFrameHook(id);
  if (csv_ != nullptr) std::fclose(csv_);
}

void Profiler::EndFrame() {
  // Taken first, so the profiler's own work below is not counted in the frame.
  const Clock::time_point end = Clock::now();
  const bool whole = std::all_of(std::begin(marked_), std::end(marked_), [](bool m) { return m; });
  std::fill(std::begin(marked_), std::end(marked_), false);
  if (!whole) return;  // a frame that did not run every phase (none so far)
  ++frames_;
  double parts[kMarks];
  // Marks at 0, 1, 4, 4.5, 5 and 12 ms with the end at 12.5 give 1, 3, 0.5, 0.5, 7 and 0.5, which
  // add up to 12.5.
  for (int i = 0; i < kMarks; ++i) parts[i] = Milliseconds((i + 1 < kMarks ? marks_[i + 1] : end) - marks_[i]);
  lastFrameMs_ = Milliseconds(end - marks_[0]);
  lastLuaMs_ = (script::State::ScriptSeconds() - scriptAtStart_) * 1000.0;
  lastDrawCalls_ = engine::FrameRenderer::lastDrawCalls();
  lastObjects_ = engine::Object::liveCount();
  lastTextures_ = engine::Object::FindObjectsOfType<engine::Texture>(true).size();
  script::State* env = AppScriptEnvironment();
  lastLuaBytes_ = env != nullptr ? env->MemoryBytes() : 0;
  recent_.emplace_back(end, lastFrameMs_);
  while (!recent_.empty() && end - recent_.front().first > std::chrono::seconds(1)) recent_.pop_front();
  if (csv_ != nullptr) {
    std::fprintf(csv_, "%lld,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%zu,%zu,%.1f\n", static_cast<long long>(frames_),
                 lastFrameMs_, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], lastLuaMs_, lastDrawCalls_,
                 lastObjects_, lastTextures_, static_cast<double>(lastLuaBytes_) / 1024.0);
    if (std::ferror(csv_)) {
      std::fclose(csv_);
      // Null keeps the destructor from closing the file again and later frames from writing to it.
      csv_ = nullptr;
      throw std::runtime_error("cannot write the profile " + csvPath_);
    }
  }
}

std::string Profiler::Summary() const {
  double worst = 0;
  for (const auto& [at, ms] : recent_) worst = std::max(worst, ms);
  char text[512];
  std::snprintf(text, sizeof text,
                "frame %.1f ms (worst %.1f ms in the last second)\n"
                "Lua %.1f ms\n"
                "draw calls %d\n"
                "objects %zu, textures %zu\n"
                "Lua memory %.1f MB\n"
                "(F3 hides this)",
                lastFrameMs_, worst, lastLuaMs_, lastDrawCalls_, lastObjects_, lastTextures_,
                static_cast<double>(lastLuaBytes_) / (1024.0 * 1024.0));
  return text;
}

}  // namespace vantaro::app
