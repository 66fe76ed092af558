#pragma once
// What `vantaro run` offers script authors around the app's own frames: the console (--console),
// live reload (--watch SRC), the frame profiler (--profile FILE, F3 in the window) and, in the
// window, an overlay with the last uncaught script error (Escape or the next successful reload
// dismisses it). Run makes one right after the engine, before anything hooks its frames, and calls
// AfterFrame after every frame.
#include <memory>
#include <string>

#include "engine/log/Log.h"

namespace engine {
class Engine;
}

namespace vantaro::app {

class ParsedArgs;
class Console;
class Watch;
class ToolOverlay;
class Profiler;

class RunTools {
 public:
  RunTools(const ParsedArgs& args, bool window, engine::Engine& engine);
  ~RunTools();
  // Refuses a --profile FILE that cannot be written and a --watch SRC that is no pack source
  // folder (std::runtime_error naming the path), before the run locks or creates any folder.
  static void CheckPaths(const ParsedArgs& args);
  RunTools(const RunTools&) = delete;
  RunTools& operator=(const RunTools&) = delete;

  void AfterFrame();
  // Whether every frame must be drawn even without a window (a profile measures the drawing too).
  bool drawsEveryFrame() const { return profileCsv_; }

  // "Main:12:" as "<SRC>/lua/Main.lua:12:" for the scripts --watch knows; other text as it is.
  static std::string WithSourcePaths(const std::string& text, const Watch* watch);

 private:
  void ScanErrors();

  std::unique_ptr<Console> console_;
  std::unique_ptr<Watch> watch_;
  std::unique_ptr<ToolOverlay> overlay_;
  std::unique_ptr<engine::LogCapture> errors_;
  std::unique_ptr<Profiler> profiler_;
  bool profileCsv_ = false;
  bool showProfile_ = false;
  bool toggleProfile_ = false;
  int reloadsSeen_ = 0;
  bool dismiss_ = false;
};

}  // namespace vantaro::app
