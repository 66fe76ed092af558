/*
 * Turns the run's options into a set of optional tools and drives them once per frame. A null
 * pointer means that a tool is off, so each step tests its own pointer first. Key presses and
 * captured log lines only collect while a frame runs; AfterFrame then acts on them in a fixed
 * order: profile, reload, errors, console.
 */
#include "app/DevTools.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "app/Console.h"
#include "app/Options.h"
#include "app/Overlay.h"
#include "app/Profiler.h"
#include "app/Folders.h"
#include "app/Watch.h"
#include "engine/window/Window.h"
#include "script/State.h"

namespace vantaro::app {

void RunTools::CheckPaths(const ParsedArgs& args) {
  if (auto csv = args.Text("--profile")) Profiler::CheckCsvPath(NormalPath(*csv));
  if (auto src = args.Text("--watch")) Watch::CheckSource(*src);
}

RunTools::RunTools(const ParsedArgs& args, bool window, engine::Engine& engine) {
  // First: its marks must come before every other hook of a phase.
  const std::optional<std::string> csv = args.Text("--profile");
  if (csv || window) profiler_ = std::make_unique<Profiler>(engine, csv ? NormalPath(*csv) : std::string());
  // Stays false when the profiler exists only for F3 in the window, so that case does not force
  // drawing.
  profileCsv_ = csv.has_value();
  if (auto src = args.Text("--watch")) watch_ = std::make_unique<Watch>(*src);
  if (args.Flag("--console")) console_ = std::make_unique<Console>();
  if (window) {
    overlay_ = std::make_unique<ToolOverlay>();
    errors_ = std::make_unique<engine::LogCapture>();
    engine::Window::SetToolKeyListener([this](const std::string& key) {
      if (key == "Escape") dismiss_ = true;
      if (key == "F3") toggleProfile_ = true;
    });
  }
}

RunTools::~RunTools() {
  // The listener captures this object, so it is taken out before the members it writes to are
  // gone.
  if (overlay_) engine::Window::SetToolKeyListener({});
  if (console_ && console_->waiting() > 0)
    engine::Log::Warning("console: " + std::to_string(console_->waiting()) +
                         " lines did not run: the app had no script environment");
}

std::string RunTools::WithSourcePaths(const std::string& text, const Watch* watch) {
  if (watch == nullptr) return text;
  std::string out;
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = 0; i < text.size();) {
    // A word right after a letter, '/' or '.' belongs to a longer name or path and is copied
    // unchanged: in "lua/Main.lua:12:" neither "Main" nor the second "lua" is looked up.
    const bool boundary = i == 0 || !(word(text[i - 1]) || text[i - 1] == '/' || text[i - 1] == '.');
    if (boundary && word(text[i])) {
      size_t end = i;
      while (end < text.size() && word(text[end])) ++end;
      const std::string name = text.substr(i, end - i);
      // In "Main:12:" the word ends at 4, text[4] is ':' and text[5] is '1', so "Main" is looked
      // up; "Main: text" has no digit there and stays.
      const bool position = end + 1 < text.size() && text[end] == ':' && std::isdigit(static_cast<unsigned char>(text[end + 1]));
      const std::string path = position ? watch->SourceOf(name) : std::string();
      out += path.empty() ? name : path;
      i = end;
      continue;
    }
    out += text[i++];
  }
  return out;
}

void RunTools::ScanErrors() {
  if (!overlay_) return;
  const auto lines = errors_->Lines();
  // Emptied on every pass, so a line is looked at once and a dismissed error does not return from
  // the old lines.
  errors_->Clear();
  for (const engine::LogLine& line : lines) {
    if (line.level != engine::LogLevel::Error) continue;
    // Uncaught script errors are the ones logged with their traceback; reload errors name themselves.
    if (line.text.find("stack traceback:") != std::string::npos || line.text.starts_with("watch: not taken:"))
      overlay_->ShowError(WithSourcePaths(line.text, watch_.get()) + "\n\n(Escape hides this)");
  }
  if (watch_ && watch_->reloads() != reloadsSeen_) {
    reloadsSeen_ = watch_->reloads();
    if (watch_->error().empty()) overlay_->ShowError("");
  }
  if (dismiss_) {
    dismiss_ = false;
    overlay_->ShowError("");
  }
}

void RunTools::AfterFrame() {
  if (profiler_) profiler_->EndFrame();
  // While shown, the summary is refreshed every frame; the frame that switches it off passes
  // through once more to send the empty text. An overlay implies a window, for which the
  // constructor also made profiler_.
  if (overlay_ && (toggleProfile_ || showProfile_)) {
    if (toggleProfile_) showProfile_ = !showProfile_;
    toggleProfile_ = false;
    overlay_->ShowProfile(showProfile_ ? profiler_->Summary() : std::string());
  }
  if (watch_) watch_->AfterFrame();
  // Before the console: what a line asks about the overlay sees the errors of the frame before it.
  ScanErrors();
  if (console_) console_->Poll(AppScriptEnvironment());
}

}  // namespace vantaro::app
