#pragma once
// What every fuzz target that needs the engine shares: one Engine on a manual clock for the whole
// process, temporary packaged and persistent folders (removed at exit), the log kept off the
// terminal, and a way to run a few frames.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"

namespace fuzzhost {

class Host {
 public:
  // Never destroyed, only shut down at exit (every object it holds is destroyed, so what inputs
  // left behind is not reported as a leak).
  static Host& Get() {
    static Host* host = new Host();
    return *host;
  }
  engine::Engine& engine() { return engine_; }
  const std::string& packaged() const { return packaged_; }
  const std::string& persistent() const { return persistent_; }
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock_.Advance(1.0 / 60.0);
      engine_.RunFrame();
    }
  }

 private:
  static std::string MakeTemp(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("vantaro-fuzz-") + what + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }
  Host() : packaged_(MakeTemp("packaged")), persistent_(MakeTemp("persistent")), engine_(clock_) {
    engine::Log::SetTerminal(false);
    engine::Paths::SetPackaged(packaged_);
    engine::Paths::SetPersistent(persistent_);
    std::atexit([] {
      Get().engine_.Shutdown();
      std::error_code ec;
      std::filesystem::remove_all(Get().packaged_, ec);
      std::filesystem::remove_all(Get().persistent_, ec);
    });
  }
  std::string packaged_;
  std::string persistent_;
  engine::ManualClock clock_;
  engine::Engine engine_;
};

}  // namespace fuzzhost
