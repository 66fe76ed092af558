#pragma once
// What `vantaro run` offers script authors around the app's own frames: the console (--console),
// live reload (--watch SRC) and, in the window, an overlay with the last uncaught script error
// (Escape or the next successful reload dismisses it). Run makes one before the first frame and
// calls AfterFrame between frames.
#include <memory>
#include <string>

#include "engine/log/Log.h"

namespace vantaro::app {

class ParsedArgs;
class Console;
class Watch;
class ToolOverlay;

class RunTools {
 public:
  RunTools(const ParsedArgs& args, bool window);
  ~RunTools();
  RunTools(const RunTools&) = delete;
  RunTools& operator=(const RunTools&) = delete;

  void AfterFrame();

  // "Main:12:" as "<SRC>/lua/Main.lua:12:" for the scripts --watch knows; other text as it is.
  static std::string WithSourcePaths(const std::string& text, const Watch* watch);

 private:
  void ScanErrors();

  std::unique_ptr<Console> console_;
  std::unique_ptr<Watch> watch_;
  std::unique_ptr<ToolOverlay> overlay_;
  std::unique_ptr<engine::LogCapture> errors_;
  int reloadsSeen_ = 0;
  bool dismiss_ = false;
};

}  // namespace vantaro::app
