// The App table of `vantaro exec`: the script's frames, log lines, the app it launches and drives,
// pictures, sound and what a long run holds (docs/guide.md, "Driving the app from a script").
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Api.h"
#include "app/AppBridge.h"
#include "app/ExecSession.h"
#include "app/Folders.h"
#include "app/Gestures.h"
#include "app/Golden.h"
#include "app/Memory.h"
#include "app/Screenshot.h"
#include "engine/asset/Texture.h"
#include "engine/audio/AudioOutput.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/gpu/GlObjects.h"
#include "engine/io/Files.h"
#include "engine/lines/Polyline.h"
#include "engine/log/Log.h"
#include "engine/object/Object.h"
#include "engine/time/DateTime.h"
#include "script/LuaApi.h"
#include "script/Registrar.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

struct App {};

constexpr char kExecPrelude[] =
#include "ExecPrelude.lua.inc"
    ;

ExecSession& Session(const char* member) {
  ExecSession* session = ExecSession::Current();
  if (session == nullptr) throw std::logic_error(std::string(member) + " needs vantaro exec");
  return *session;
}

// What a long run must not pile up, as a table for App.Resources: engine objects, textures (a
// subset of them), GL objects, open file descriptors and resident memory.
std::map<std::string, int64_t> HeldResources() {
  std::map<std::string, int64_t> held;
  held["objects"] = static_cast<int64_t>(engine::Object::liveCount());
  held["textures"] = static_cast<int64_t>(engine::Object::FindObjectsOfType<engine::Texture>(true).size());
  held["glObjects"] = engine::gpu::GlObjects::live();
  int64_t fds = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++fds;
  held["fileDescriptors"] = fds - 1;  // less the one that lists them
  held["residentBytes"] = ResidentBytes();
  return held;
}

}  // namespace

void BindExecHelpers(script::State& state) {
  script::Class<App>(state, "App")
      .StaticMethod("RunFrames", [](int64_t frames, std::optional<double> seconds) {
        ExecSession::Clock("App.RunFrames");
        if (seconds && !(*seconds >= 0)) throw std::invalid_argument("App.RunFrames: seconds per frame must not be negative");
        for (int64_t i = 0; i < frames; ++i) ExecSession::Frame(seconds.value_or(1.0 / 60.0));
      })
      .StaticMethod("LogLines", [] {
        std::vector<std::string> lines;
        if (ExecSession* session = ExecSession::Current())
          for (const engine::LogLine& line : session->log().Lines()) lines.push_back(line.text);
        return lines;
      })
      .StaticMethod("Logged",
                    [](const std::string& text) {
                      ExecSession* session = ExecSession::Current();
                      return session != nullptr && session->LoggedSince(0, text);
                    })
      .StaticMethod("Launch", [](std::optional<std::string> until) { Session("App.Launch").Launch(until); })
      // Only lines logged after the call count: what an action just started is awaited, not an
      // earlier line of the same text.
      .StaticMethod("WaitFor",
                    [](const std::string& text, std::optional<double> seconds) {
                      ExecSession& session = Session("App.WaitFor");
                      session.WaitForLine("App.WaitFor", session.log().Lines().size(), text, seconds);
                    })
      // Every line since the script began counts: returns at once when one already holds `text`.
      .StaticMethod("WaitUntilLogged",
                    [](const std::string& text, std::optional<double> seconds) {
                      Session("App.WaitUntilLogged").WaitForLine("App.WaitUntilLogged", 0, text, seconds);
                    })
      .StaticMethod("StopServer", [] { Session("App.StopServer").StopServer(); })
      .StaticMethod("StartServer", [] { Session("App.StartServer").StartServer(); })
      .StaticMethod("Click", &Click)
      .StaticMethod("Drag", &Drag)
      .StaticMethod("Type", &Type)
      .StaticMethod("Screenshot", [](const std::string& path) {
        engine::FrameRenderer::Render();
        if (auto error = SaveScreenshot(NormalPath(path))) throw std::runtime_error("App.Screenshot: " + *error);
      })
      .StaticMethod("MatchGolden", &MatchGolden)
      // The device's date-time clock stands at `now` (universal values as they are, others as the
      // zone's clock) until set again; without an argument it follows the system clock again.
      .StaticMethod("SetNow", [](std::optional<engine::DateTime> now) {
        if (!now) return engine::DateTime::SetUtcNowSource({});
        const engine::DateTime utc = now->Kind() == engine::DateTimeKind::Utc ? *now : now->ToUniversalTime();
        engine::DateTime::SetUtcNowSource([utc] { return utc; });
      })
      // The segment colours of the newest live line called `name` (what the renderer draws it
      // with), or nothing: components keep their lines to themselves.
      .StaticMethod("LineColors", [](const std::string& name) -> std::optional<std::vector<engine::Color>> {
        const std::vector<engine::Polyline*> lines = engine::Polyline::All();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
          if ((*it)->name == name) return (*it)->colors();
        return std::nullopt;
      })
      .StaticMethod("RecordAudio", [](const std::string& path) {
        std::string error;
        if (!engine::AudioOutput::StartRecording(NormalPath(path), error))
          throw std::runtime_error("App.RecordAudio: " + error);
      })
      .StaticMethod("StopRecording", [] {
        if (!engine::AudioOutput::isRecording()) throw std::logic_error("App.StopRecording: no recording runs");
        if (auto error = engine::AudioOutput::Close()) throw std::runtime_error("App.StopRecording: " + *error);
      })
      .StaticMethod("ObjectCount", [] { return static_cast<int64_t>(engine::Object::liveCount()); })
      .StaticMethod("Resources", [] { return HeldResources(); })
      .StaticMethod("ResidentBytes", &ResidentBytes);
  lua_State* L = state.L();
  lua_getglobal(L, "App");
  AddAppBridge(L, -1);
  lua_pop(L, 1);
  state.DoString(kExecPrelude, "=exec");
}

}  // namespace vantaro::app
