#include "app/DevTools.h"

#include <cstdio>

#include "app/Console.h"
#include "app/Options.h"
#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "script/State.h"

namespace vantaro::app {

RunTools::RunTools(const ParsedArgs& args, bool /*window*/) {
  if (args.Flag("--console")) console_ = std::make_unique<Console>();
}

RunTools::~RunTools() {
  if (console_ && console_->waiting() > 0)
    engine::Log::Warning("console: " + std::to_string(console_->waiting()) +
                         " lines did not run: the app had no script environment");
}

void RunTools::AfterFrame() {
  if (console_) {
    GameLaunch* launch = GameLaunch::Instance();
    console_->Poll(launch ? launch->environment() : nullptr);
  }
}

}  // namespace vantaro::app
