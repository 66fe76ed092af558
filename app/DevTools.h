#pragma once
// What `vantaro run` offers script authors around the app's own frames: the console (--console)
// and live reload (--watch SRC).
// Run makes one before the first frame and calls AfterFrame between frames.
#include <memory>

namespace vantaro::app {

class ParsedArgs;
class Console;
class Watch;

class RunTools {
 public:
  RunTools(const ParsedArgs& args, bool window);
  ~RunTools();
  RunTools(const RunTools&) = delete;
  RunTools& operator=(const RunTools&) = delete;

  void AfterFrame();

 private:
  std::unique_ptr<Console> console_;
  std::unique_ptr<Watch> watch_;
};

}  // namespace vantaro::app
