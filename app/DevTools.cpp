#include "app/DevTools.h"

#include <cstdio>

#include "app/Console.h"
#include "app/Options.h"
#include "app/Watch.h"
#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "script/State.h"

namespace vantaro::app {

RunTools::RunTools(const ParsedArgs& args, bool /*window*/) {
  if (auto src = args.Text("--watch")) watch_ = std::make_unique<Watch>(*src);
  if (args.Flag("--console")) console_ = std::make_unique<Console>();
}

RunTools::~RunTools() {
  if (console_ && console_->waiting() > 0)
    engine::Log::Warning("console: " + std::to_string(console_->waiting()) +
                         " lines did not run: the app had no script environment");
}

void RunTools::AfterFrame() {
  if (watch_) watch_->AfterFrame();
  if (console_) {
    console_->Poll(AppScriptEnvironment());
  }
}

}  // namespace vantaro::app
