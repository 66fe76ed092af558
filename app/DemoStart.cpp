/*
 * Carries out the demo's start and records how it went in one process-wide StartOutcome. Start
 * resets that record and asks the Loader for the channel configuration; the success callback then
 * loads the manifest and the Lua code and starts the game. The state reads Pending until a
 * callback sets it to Started or Failed.
 */
#include "app/DemoStart.h"

#include <exception>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

// Error texts may span lines (a script error's "module not found" details); the cause is one line.
std::string OneLine(std::string_view text) {
  // A run of line breaks and tabs becomes one space, added only once another character follows, so
  // "x:\n\ty\n" gives "x: y" with nothing trailing.
  std::string line;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !line.empty()) line += ' ';
    space = false;
    line += c;
  }
  return line;
}

void Fail(const std::string& cause) {
  StartOutcome& outcome = startOutcome();
  outcome.state = StartOutcome::State::Failed;
  outcome.cause = OneLine(cause);
}

}  // namespace

StartOutcome& startOutcome() {
  static StartOutcome outcome;
  return outcome;
}

void DemoStart::Start() {
  startOutcome() = {};
  // The callback reaches the component through this Ref, not a bare `this`, and tests it before
  // use, since it may run after Start has returned.
  engine::Ref<DemoStart> self(this);
  Loader::Instance()->LoadChannelConfig(
      [self](const Loader::ChannelConfig& config) {
        engine::Log::Info("channel environment: " + config.environment);
        Loader* loader = Loader::Instance();
        try {
          loader->LoadManifest();
          loader->LoadLua();
        } catch (const std::exception& e) {
          engine::Log::Error(e.what());
          Fail(e.what());
        }
        // A failed load skips StartGame but must still reach the Destroy below, hence a test here
        // and no early return.
        if (startOutcome().state != StartOutcome::State::Failed) {
          try {
            GameLaunch::Instance()->StartGame();
            startOutcome().state = StartOutcome::State::Started;
          } catch (const script::ScriptError& e) {
            engine::Log::Error(std::string("StartGame: ") + e.what());
            Fail("the entry module Main failed: " + e.message());
          } catch (const std::exception& e) {
            engine::Log::Error(std::string("StartGame: ") + e.what());
            Fail(std::string("StartGame: ") + e.what());
          }
        }
        if (DemoStart* start = self.get()) engine::Object::Destroy(start->gameObject());
      },
      [](const std::string& error) {
        engine::Log::Error("错误！！！" + error);
        Fail("cannot read the channel configuration: " + error);
      });
}

void RegisterAppComponents() { engine::ComponentRegistry::Register<DemoStart>("DemoStart"); }

}  // namespace vantaro::app
