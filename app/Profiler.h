#pragma once
// The frame profiler of `vantaro run`: each frame's time split into its phases (input and UI
// events, Update, tasks, LateUpdate, render, end of frame with destroys and scene loads; the parts
// add up to the frame), the time spent in scripts within it, the draw calls, live engine objects
// and textures, and the app's script memory. `--profile FILE` writes one CSV row per frame; the
// window's F3 shows the figures (with the worst frame of the last second) on the overlay.
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace vantaro::app {

class Profiler {
 public:
  static constexpr const char* kCsvHeader =
      "frame,frame_ms,input_ms,update_ms,tasks_ms,late_update_ms,render_ms,end_ms,lua_ms,draw_calls,objects,textures,"
      "lua_kb";

  // Marks the phases of `engine`'s frames; made before anything else hooks the frame, so that the
  // marks come first in every phase. With `csv`, writes the rows there (throws std::runtime_error
  // when the file cannot be written).
  Profiler(engine::Engine& engine, const std::string& csv);
  ~Profiler();
  // Throws the constructor's error when `csv` cannot be written (a folder, a missing folder, no
  // right to write), without creating it: the run checks before it sets anything up.
  static void CheckCsvPath(const std::string& csv);
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  // Right after each frame, before anything else runs: records the frame.
  void EndFrame();
  // The figures for the overlay.
  std::string Summary() const;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMarks = 6;  // Input, Update, Tasks, LateUpdate, Render, EndOfFrame

  engine::Engine& engine_;
  std::vector<int> hooks_;
  Clock::time_point marks_[kMarks];
  bool marked_[kMarks] = {};
  double scriptAtStart_ = 0;
  std::FILE* csv_ = nullptr;
  std::string csvPath_;
  int64_t frames_ = 0;
  // The last frame's figures and the frame times of the last second.
  double lastFrameMs_ = 0, lastLuaMs_ = 0;
  int lastDrawCalls_ = 0;
  size_t lastObjects_ = 0, lastTextures_ = 0, lastLuaBytes_ = 0;
  std::deque<std::pair<Clock::time_point, double>> recent_;
};

}  // namespace vantaro::app
