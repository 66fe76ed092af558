#pragma once
// Live reload for `vantaro run --watch SRC`: the pack source folder SRC is watched (inotify, every
// folder below it); once a change has settled it is packed again and only the files whose digests
// changed since the last pack are copied into the run's persistent resources and its manifest, as
// a hot update would. Then:
// - Lua only, every changed module already loaded offers `__reload`: the changed modules run again
//   and are merged into the tables other modules hold. `M.__reload = true` copies the new fields
//   into the old table (and drops the fields that are gone); a function `M.__reload(old, new)` of
//   the new module moves over what it wants. Modules not yet loaded simply load the new text later.
// - anything else (bundles, a module without `__reload`, the entry module): the app restarts in
//   place (GameLaunch.ReStartGame). A global `OnReloadSave()` of the app may return what to keep
//   (nil, booleans, numbers, texts and tables of these); the new environment's
//   `OnReloadRestore(saved)` gets it back once the app has restarted.
// A change whose scripts do not compile, or a module that fails when it runs again, is not taken:
// the running app stays and the error is logged (and shown by the window's overlay). Only SRC is
// watched and read.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Folders.h"

struct lua_State;

namespace script::detail {
struct StateCore;
}

namespace vantaro::app {

class Watch {
 public:
  // Checks that SRC is a pack source folder and packs it once as the base of later changes.
  // Throws std::runtime_error naming what is wrong.
  explicit Watch(const std::string& src);
  ~Watch();
  // The constructor's check of SRC alone (nothing packed), for the run to make before it starts.
  static void CheckSource(const std::string& src);
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Between frames: reads the folder's events and applies a change that has settled.
  void AfterFrame();

  // The error of the last change not taken, until a change is taken; empty when none.
  const std::string& error() const { return error_; }
  // How many changes were taken (reloaded or restarted for).
  int reloads() const { return reloads_; }
  // The source file of a script name ("Main" -> SRC/lua/Main.lua); empty when unknown.
  std::string SourceOf(const std::string& script) const;
  const std::string& source() const { return src_; }

 private:
  void AddWatches(const std::string& folder);
  void ReadEvents();
  void Apply();
  void Fail(const std::string& message);
  // Runs the changed, loaded modules again and merges them; false when the app must restart.
  // Throws std::runtime_error with the error of a module that fails (those before it stay merged).
  bool ReloadInPlace(const std::vector<std::string>& changed);
  void Restart(const std::string& why);
  void Restore();

  std::string src_;
  int fd_ = -1;
  std::map<int, std::string> watches_;
  std::optional<std::chrono::steady_clock::time_point> changedAt_;
  TemporaryFolder work_;
  std::map<std::string, std::string> digests_;   // packed file -> MD5, as last taken
  std::map<std::string, std::string> scripts_;   // script name -> text, as last taken
  std::map<std::string, std::string> paths_;     // script name -> source file
  std::string error_;
  int reloads_ = 0;
  // A restart under way that has something to restore: the old environment and the saved value.
  std::weak_ptr<script::detail::StateCore> restarting_;
  bool restartPending_ = false;
  struct CloseState {
    void operator()(lua_State* L) const;
  };
  std::unique_ptr<lua_State, CloseState> saved_;  // a state of its own holding the saved value
};

}  // namespace vantaro::app
