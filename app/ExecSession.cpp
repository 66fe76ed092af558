/*
 * Steps the app frame by frame for a running script and waits on conditions between the steps.
 * Frame is the basic step, and RunUntil repeats it, while Launch and WaitForLine supply conditions
 * read from the captured log. The session publishes itself through a file-level pointer, which the
 * static Frame uses to find the console. StopServer needs the server Launch started, and
 * StartServer needs the port StopServer saved.
 */
#include "app/ExecSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "app/Console.h"
#include "app/Launch.h"
#include "app/Serve.h"
#include "core/UIStart.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Object.h"

namespace vantaro::app {
namespace {

ExecSession* g_session = nullptr;

constexpr double kLaunchLimit = 60;

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

ExecSession::ExecSession(engine::LogCapture& log, script::State& state, Console* console)
    : log_(log), state_(state), console_(console) {
  g_session = this;
}

ExecSession::~ExecSession() {
  if (devServer_) devServer_->Stop();
  devServer_.reset();
  g_session = nullptr;
}

ExecSession* ExecSession::Current() { return g_session; }

engine::ManualClock& ExecSession::Clock(const char* member) {
  engine::Engine* engine = engine::Engine::Current();
  // A failed cast gives null too, so the one check below covers both a missing engine and an
  // engine on another kind of clock.
  auto* clock = engine ? dynamic_cast<engine::ManualClock*>(&engine->clock()) : nullptr;
  if (clock == nullptr) throw std::logic_error(std::string(member) + " needs the engine of vantaro exec");
  return *clock;
}

void ExecSession::Frame(double seconds) {
  // Comes first so that the frame sees the new time; it also throws when no engine exists, which
  // the next line relies on.
  Clock("App").Advance(seconds);
  engine::Engine::Current()->RunFrame();
  if (g_session) g_session->PollConsole();
}

bool ExecSession::RunUntil(const std::function<bool()>& done, double limit) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  // Asked before the limit is checked, so a condition that already holds returns true without
  // running a frame.
  while (!done()) {
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - start).count() > limit) return false;
    const double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    // A pass that took 5 ms still moves the app by about 16.7 ms, while one that took 200 ms moves
    // it by the full 0.2 s.
    Frame(std::max(elapsed, 1.0 / 60.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool ExecSession::LoggedSince(size_t from, const std::string& text) const {
  const auto lines = log_.Lines();
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].text.find(text) != std::string::npos) return true;
  return false;
}

void ExecSession::PollConsole() {
  if (console_ == nullptr) return;
  script::State* app = AppScriptEnvironment();
  console_->Poll(app != nullptr ? app : &state_);
}

// With `until` the start screen is left wherever it got to, and the script goes on from there.
void ExecSession::Launch(const std::optional<std::string>& until) {
  if (launched_) throw std::logic_error("App.Launch: the app is already launched");
  Clock("App.Launch");
  // Set before the loading starts, so a launch that fails cannot be tried again in this session.
  launched_ = true;
  if (auto failure = LoadLaunchScene()) throw std::runtime_error("App.Launch: " + *failure);
  if (!engine::Object::FindObjectOfType<UIStart>(true))
    throw std::runtime_error("App.Launch: the launch scene has no start screen");
  devServer_ = StartDevServerIfNeeded(engine::Paths::packaged());
  // Counted after the scene and the server are up, so their own log lines cannot satisfy `until`.
  const size_t from = log_.Lines().size();
  auto done = [&] {
    return (until && LoggedSince(from, *until)) || UIStart::lastOutcome() != UIStart::Outcome::Pending;
  };
  if (!RunUntil(done, kLaunchLimit))
    throw std::runtime_error("App.Launch: the app did not " + (until ? "log \"" + *until + "\"" : std::string("start")) +
                             " within " + std::to_string(int(kLaunchLimit)) + " s" +
                             (UIStart::lastError().empty() ? "" : ": " + UIStart::lastError()));
  // Tested before `until`, so a failed start throws even when the awaited line was logged.
  if (UIStart::lastOutcome() == UIStart::Outcome::Failed)
    throw std::runtime_error("App.Launch: the app did not start: " + UIStart::lastError());
  if (until && LoggedSince(from, *until)) return;
  Frame();  // the start screen's object goes at the end of the frame that entered
}

// The development server goes away and comes back on its port, for scripts that show what the app
// does while it is unreachable.
void ExecSession::StopServer() {
  if (!devServer_) throw std::logic_error("App.StopServer: no development server runs (App.Launch starts it)");
  // Must be read before the server is destroyed; StartServer takes 0 to mean that no server was
  // stopped.
  devServerPort_ = devServer_->port();
  devServer_->Stop();
  devServer_.reset();
}

void ExecSession::StartServer() {
  if (devServer_ || devServerPort_ == 0)
    throw std::logic_error("App.StartServer: App.StopServer did not stop a development server");
  // Kept in a local until Start returns, so that if it throws devServer_ stays empty and
  // StartServer can be called again.
  auto server = std::make_unique<DevServer>(engine::Paths::packaged() + "/server");
  server->Start(devServerPort_);
  devServer_ = std::move(server);
}

void ExecSession::WaitForLine(const char* member, size_t from, const std::string& text, std::optional<double> seconds) {
  const double limit = seconds.value_or(20.0);
  // Written as a negation so that NaN is refused as well as zero and negatives.
  if (!(limit > 0)) throw std::invalid_argument(std::string(member) + ": seconds must be positive");
  if (!RunUntil([&] { return LoggedSince(from, text); }, limit))
    throw std::runtime_error(std::string(member) + ": no log line with \"" + text + "\" within " + SecondsText(limit) + " s");
}

}  // namespace vantaro::app
