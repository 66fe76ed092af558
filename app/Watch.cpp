/*
 * Turns saves in a pack source folder into updates of the running app, driven by one call between
 * frames. That call drains the inotify queue, hands over a value saved before a restart, and, once
 * the events have stopped, packs the folder again and compares the result with the digests and
 * script texts last taken. Files that differ go into the run's resources, and then either the
 * changed modules run again in the live Lua state or the app restarts. Across a restart the saved
 * value waits in a separate Lua state until a new script environment appears.
 */
#include "app/Watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "app/Console.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ReStart.h"
#include "core/VersionConfig.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "script/Core.h"
#include "script/LuaApi.h"
#include "script/State.h"
#include "script/ValueCopy.h"

namespace vantaro::app {
namespace {

namespace stdfs = std::filesystem;

// A change is applied once the folder has been quiet this long (an editor's save is several events).
constexpr auto kSettle = std::chrono::milliseconds(100);
// The moves matter as much as the writes: an editor that saves through a temporary file and a
// rename shows up as IN_MOVED_TO on the final name. IN_CREATE is what reveals new subfolders,
// which need watches of their own.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF;

// The scripts of a pack source: name (file name without ".lua") -> text, and their files.
void ReadWatchedScripts(const std::string& src, std::map<std::string, std::string>& texts,
                        std::map<std::string, std::string>& paths) {
  texts.clear();
  paths.clear();
  const stdfs::path lua = stdfs::path(src) / "lua";
  std::error_code ec;
  // A source with only bundles/ is valid, so a missing lua/ leaves both maps empty instead of
  // failing.
  if (!stdfs::is_directory(lua, ec)) return;
  for (auto it = stdfs::recursive_directory_iterator(lua, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".lua") continue;
    // The key drops the subfolder: lua/a/Main.lua and lua/b/Main.lua share the key "Main", and the
    // one visited later replaces the other in both maps.
    const std::string name = it->path().stem().string();
    if (auto text = engine::fs::ReadText(it->path().string())) {
      texts[name] = *text;
      paths[name] = it->path().lexically_normal().string();
    }
  }
}

std::map<std::string, std::string> PackedDigests(const std::string& folder) {
  std::map<std::string, std::string> digests;
  auto text = engine::fs::ReadText(folder + "/Version.txt");
  if (!text) throw std::runtime_error("the pack wrote no Version.txt");
  for (const auto& [name, md5] : VersionConfig::Parse(*text).fileList) digests[name] = md5;
  return digests;
}

// The last segment of a module name: "screens.Puzzle" and "screens/Puzzle" load "Puzzle".
std::string ScriptOfModule(const std::string& module) {
  const size_t cut = module.find_last_of("./");
  return cut == std::string::npos ? module : module.substr(cut + 1);
}

}  // namespace

void Watch::CheckSource(const std::string& src) {
  const std::string folder = NormalPath(src);
  if (!engine::fs::IsDirectory(folder)) throw std::runtime_error("--watch: no folder " + folder);
  if (!engine::fs::IsDirectory(folder + "/lua") && !engine::fs::IsDirectory(folder + "/bundles"))
    throw std::runtime_error("--watch: " + folder + " is not a pack source folder (it has neither lua/ nor bundles/)");
}

// The pack and the script texts read here are the baseline that Apply compares with. The inotify
// descriptor is opened after the steps that can reject the source, because the destructor does not
// run for a constructor that throws.
Watch::Watch(const std::string& src) : src_(NormalPath(src)), work_("vantaro-watch-") {
  CheckSource(src_);
  const engine::PackReport report = engine::PackBundles(src_, work_.path() + "/pack");
  if (!report.ok) throw std::runtime_error("--watch: " + src_ + " does not pack: " + report.error);
  digests_ = PackedDigests(work_.path() + "/pack");
  ReadWatchedScripts(src_, scripts_, paths_);
  // IN_NONBLOCK lets ReadEvents drain the queue and return between frames; a blocking read would
  // hold the app until the next save. IN_CLOEXEC keeps the descriptor out of programs the process
  // executes.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("--watch: inotify: ") + std::strerror(errno));
  AddWatches(src_);
  engine::Log::Info("watch: watching " + src_);
}

// The saved value crosses from the old environment to the new one: tables nest up to 17 deep.
constexpr int kSavedDepth = 17;

void Watch::CloseState::operator()(lua_State* L) const { lua_close(L); }

// Closing the inotify descriptor also drops its watches, so the entries of watches_ need no
// removal one by one.
Watch::~Watch() {
  if (fd_ >= 0) ::close(fd_);
}

// An inotify watch covers one folder and not what lies below it, hence the recursion. A folder
// that cannot be watched is logged and skipped together with its subfolders. Symbolic links are
// not followed, which keeps a link to a parent folder from recursing without end. Adding a folder
// that is already watched yields the same descriptor, so its entry is just overwritten with the
// current path.
void Watch::AddWatches(const std::string& folder) {
  const int wd = inotify_add_watch(fd_, folder.c_str(), kWatchMask);
  if (wd < 0) {
    engine::Log::Warning("watch: cannot watch " + folder + ": " + std::strerror(errno));
    return;
  }
  watches_[wd] = folder;
  std::error_code ec;
  for (auto it = stdfs::directory_iterator(folder, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) AddWatches(it->path().string());
}

void Watch::ReadEvents() {
  // The records are read in place through inotify_event pointers, so the buffer needs that type's
  // alignment.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more now
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length: a fixed header, then `len` bytes of padded name. With a 16-byte
      // header, "Main.lua" and its terminator are padded to 16, so the next record starts 32 bytes
      // on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // The kernel sends this when a watch has ended, for example after its folder was deleted.
      // The descriptor's entry goes, and the settling time is left alone because the deletion
      // itself arrives as an event of its own.
      if (event->mask & IN_IGNORED) {
        watches_.erase(event->wd);
        continue;
      }
      // A folder created or moved in may already have subfolders by now; AddWatches walks them
      // too. Files written before the watch existed are not lost, since this event also marks a
      // change and Apply packs the whole source.
      if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
        auto it = watches_.find(event->wd);
        if (it != watches_.end()) AddWatches(it->second + "/" + event->name);
      }
      // Each further event restarts the wait: events at 0, 40 and 90 ms let Apply run no earlier
      // than 190 ms.
      changedAt_ = std::chrono::steady_clock::now();
    }
  }
}

std::string Watch::SourceOf(const std::string& script) const {
  auto it = paths_.find(script);
  return it != paths_.end() ? it->second : std::string();
}

void Watch::AfterFrame() {
  ReadEvents();
  // Restore goes before Apply because a change applied first could end in Restart, which discards
  // the saved value still waiting to be handed over.
  if (restartPending_) Restore();
  if (changedAt_ && std::chrono::steady_clock::now() - *changedAt_ >= kSettle) Apply();
}

void Watch::Fail(const std::string& message) {
  error_ = message;
  engine::Log::Error("watch: not taken: " + message);
}

void Watch::Apply() {
  // Changes wait while the app has no scripts and resources to take them (starting, restarting).
  Loader* loader = Loader::Existing();
  // Returning with changedAt_ still set makes the next frame try again, so a change saved during a
  // restart is delayed and not dropped.
  if (AppScriptEnvironment() == nullptr || loader == nullptr || ReStart::Running()) return;
  // Cleared before the work starts: a change that fails is not packed again on each frame but
  // waits for the next event. The baseline stays as it was until the files are copied, so that
  // next attempt covers the earlier edits too.
  changedAt_.reset();

  const std::string out = work_.path() + "/pack";
  const engine::PackReport report = engine::PackBundles(src_, out);
  if (!report.ok) return Fail(src_ + " does not pack: " + report.error);
  std::map<std::string, std::string> digests;
  try {
    digests = PackedDigests(out);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::map<std::string, std::string> scripts, paths;
  ReadWatchedScripts(src_, scripts, paths);

  std::vector<std::string> changedScripts;
  for (const auto& [name, text] : scripts) {
    auto it = scripts_.find(name);
    if (it == scripts_.end() || it->second != text) changedScripts.push_back(name);
  }
  // A loaded module cannot be taken back: a script that is gone restarts the app.
  std::string removed;
  for (const auto& entry : scripts_)
    if (scripts.count(entry.first) == 0) removed += (removed.empty() ? "" : ", ") + entry.first;
  // A script that does not compile stops the whole change, before anything is copied.
  {
    // A scratch state is enough because luaL_loadbuffer compiles without running anything. The
    // errors of all changed scripts are gathered, one after another, so they can be reported
    // together.
    lua_State* check = luaL_newstate();
    std::string errors;
    for (const std::string& name : changedScripts) {
      const std::string& text = scripts[name];
      // The leading "@" tells Lua that the chunk name is a file name, so messages read as path and
      // line.
      const std::string chunk = "@" + paths[name];
      if (luaL_loadbuffer(check, text.data(), text.size(), chunk.c_str()) != LUA_OK)
        errors += std::string(errors.empty() ? "" : "\n") + lua_tostring(check, -1);
      lua_settop(check, 0);
    }
    lua_close(check);
    if (!errors.empty()) return Fail(errors);
  }
  std::vector<std::string> changedFiles;
  for (const auto& [name, md5] : digests) {
    auto it = digests_.find(name);
    if (it == digests_.end() || it->second != md5) changedFiles.push_back(name);
  }
  if (changedFiles.empty()) {
    scripts_ = std::move(scripts);
    paths_ = std::move(paths);
    return;  // saved without a change that reaches the bundles
  }

  // Into the resources the run reads, as a hot update writes them: each file whole, then the manifest.
  const std::string target = loader->LocalAssetPath;
  if (target.empty() || target == loader->StreamingAssetsPath)
    return Fail("the run reads its resources from the packaged folder, where nothing may be written");
  // If a copy fails midway, the baseline has not moved yet, and the next attempt copies the whole
  // set of changed files again.
  try {
    for (const std::string& name : changedFiles) {
      auto bytes = engine::fs::ReadBytes(out + "/" + name);
      if (!bytes) throw std::runtime_error("cannot read the packed " + name);
      engine::fs::CreateDirectories(engine::fs::Parent(target + "/" + name));
      engine::fs::AtomicReplace(target + "/" + name, bytes->data(), bytes->size());
      VersionConfig& manifest = *loader->versionConfig_P;
      try {
        // AddFile and UpdateFile split the cases: std::invalid_argument from AddFile is taken to
        // mean that the name is already listed, and its digest is then replaced.
        manifest.AddFile(name, digests[name]);
      } catch (const std::invalid_argument&) {
        manifest.UpdateFile(name, digests[name]);
      }
    }
    loader->SaveVersion();
  } catch (const std::exception& e) {
    return Fail(std::string("cannot copy the change into ") + target + ": " + e.what());
  }
  // The baseline moves as soon as the files are in place, before any module runs, because
  // ReloadInPlace takes the new texts and paths from scripts_ and paths_.
  digests_ = std::move(digests);
  scripts_ = std::move(scripts);
  paths_ = std::move(paths);

  // The manifest bundle lists the digests of the others: it changes with the script bundle.
  const std::string manifestBundle = ScriptOfModule(loader->platform);
  // Only files beyond the script bundle and the manifest bundle count here. If lua.ab and ui.ab
  // changed, `names` becomes "ui.ab" and the app restarts; if only lua.ab changed, it stays empty
  // and an in-place reload is tried.
  std::string names;
  for (const std::string& name : changedFiles)
    if (name != "lua.ab" && name != manifestBundle) names += (names.empty() ? "" : ", ") + name;
  if (!names.empty()) return Restart(names + " changed");
  if (!removed.empty()) return Restart(removed + " removed");
  try {
    loader->LoadLua();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  bool inPlace = false;
  try {
    inPlace = ReloadInPlace(changedScripts);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (!inPlace) {
    std::string modules;
    for (const std::string& name : changedScripts) modules += (modules.empty() ? "" : ", ") + name;
    return Restart(modules + " changed");
  }
  error_.clear();
  ++reloads_;
}

// Works in two passes: the first collects the loaded modules to run again and checks each one, the
// second runs and merges them. A false result therefore comes before any module code has run, and
// the caller can restart from an untouched environment.
bool Watch::ReloadInPlace(const std::vector<std::string>& changed) {
  script::State* env = AppScriptEnvironment();
  if (env == nullptr) return false;
  const std::shared_ptr<script::detail::StateCore> core = env->core();
  script::detail::EntryScope scope(*core);
  lua_State* L = core->L;
  const int base = lua_gettop(L);
  // The loaded modules of each changed script; all must say they can be reloaded.
  std::vector<std::pair<std::string, std::string>> targets;  // module name, script
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  const int loaded = lua_gettop(L);
  const std::set<std::string> wanted(changed.begin(), changed.end());
  bool safe = true;
  lua_pushnil(L);
  while (lua_next(L, loaded) != 0) {
    // The key's type is tested first because lua_tostring turns a number key into a string in
    // place, which would confuse lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      const std::string module = lua_tostring(L, -2);
      if (wanted.count(ScriptOfModule(module)) != 0) {
        bool reloadable = false;
        // A module that returned no table is typically recorded as `true`; it has no fields to
        // merge into, so it forces a restart.
        if (lua_istable(L, -1)) {
          lua_pushliteral(L, "__reload");
          reloadable = lua_rawget(L, -2) != LUA_TNIL && lua_toboolean(L, -1);
          lua_pop(L, 1);
        }
        if (!reloadable) safe = false;
        targets.emplace_back(module, ScriptOfModule(module));
      }
    }
    lua_pop(L, 1);
  }
  if (!safe) {
    lua_settop(L, base);
    return false;
  }
  std::string reloaded, failure;
  for (const auto& [module, scriptName] : targets) {
    const std::string& text = scripts_[scriptName];
    const std::string chunk = "@" + paths_[scriptName];
    lua_pushcfunction(L, &script::detail::MessageHandler);
    const int handler = lua_gettop(L);
    if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != LUA_OK) {
      failure = lua_tostring(L, -1);
      break;
    }
    lua_pushstring(L, module.c_str());
    lua_pushstring(L, paths_[scriptName].c_str());
    if (lua_pcall(L, 2, 1, handler) != LUA_OK) {
      failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the module failed";
      break;
    }
    if (!lua_istable(L, -1)) {
      failure = "module " + module + " (" + paths_[scriptName] + ") returned no table; it stays as it was";
      break;
    }
    const int fresh = lua_gettop(L);
    lua_getfield(L, loaded, module.c_str());
    const int old = lua_gettop(L);
    // The new version decides how it is merged. If it no longer has `__reload`, its fields are
    // still copied this once, which also removes `__reload` from the old table, so the next change
    // to that module restarts the app.
    lua_getfield(L, fresh, "__reload");
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, old);
      lua_pushvalue(L, fresh);
      if (lua_pcall(L, 2, 0, handler) != LUA_OK) {
        failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "__reload failed";
        break;
      }
    } else {
      lua_pop(L, 1);
      // The old table keeps its identity: fields gone from the module go, the others are the new ones.
      lua_pushnil(L);
      // Setting an existing field to nil is allowed during a lua_next walk, while adding fields is
      // not; that is why removal and copying are separate loops. With old {a=1, b=2} and new {b=3,
      // c=4}, this loop drops a, and the next one sets b=3 and c=4.
      while (lua_next(L, old) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        if (lua_rawget(L, fresh) == LUA_TNIL) {
          lua_pushvalue(L, -2);
          lua_pushnil(L);
          lua_rawset(L, old);
        }
        lua_pop(L, 1);
      }
      lua_pushnil(L);
      while (lua_next(L, fresh) != 0) {
        // The key is duplicated below the value because lua_rawset consumes both, and lua_next
        // needs a key left on the stack to continue.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, old);
      }
    }
    lua_settop(L, handler - 1);
    reloaded += (reloaded.empty() ? "" : ", ") + module;
  }
  // A `break` above leaves values on the stack. The error text was already copied into `failure`,
  // so they can be dropped before it is thrown.
  lua_settop(L, base);
  if (!reloaded.empty()) engine::Log::Info("watch: reloaded " + reloaded + " in place");
  if (targets.empty()) {
    std::string names;
    for (const std::string& name : changed) names += (names.empty() ? "" : ", ") + name;
    engine::Log::Info("watch: took " + names + " (not loaded yet)");
  }
  if (!failure.empty()) throw std::runtime_error(failure);
  return true;
}

void Watch::Restart(const std::string& why) {
  script::State* env = AppScriptEnvironment();
  saved_.reset();
  if (env != nullptr) {
    const std::shared_ptr<script::detail::StateCore> core = env->core();
    // Held weakly, so that Restore can tell the old environment from the new one without keeping
    // the old one alive.
    restarting_ = core;
    script::detail::EntryScope scope(*core);
    lua_State* L = core->L;
    const int base = lua_gettop(L);
    lua_pushcfunction(L, &script::detail::MessageHandler);
    if (lua_getglobal(L, "OnReloadSave") == LUA_TFUNCTION) {
      if (lua_pcall(L, 0, 1, base + 1) != LUA_OK) {
        engine::Log::Error(std::string("watch: OnReloadSave failed: ") + lua_tostring(L, -1));
      } else if (std::unique_ptr<lua_State, CloseState> keep(luaL_newstate()); keep) {
        // The copy goes into a state of its own because the old environment does not outlast the
        // restart. It lands at index 1 there, where Restore reads it. If it fails, the app still
        // restarts, just with nothing to restore.
        try {
          script::CopyValue(L, -1, keep.get(), kSavedDepth);
          saved_ = std::move(keep);
        } catch (const script::CopyError&) {
          engine::Log::Error("watch: OnReloadSave returned what cannot be kept (functions, objects)");
        }
      }
    }
    lua_settop(L, base);
  }
  engine::Log::Info("watch: restarting the app (" + why + ")");
  for (GameLaunch* launch : engine::Object::FindObjectsOfType<GameLaunch>(true)) {
    if (launch->environment() == env && env != nullptr) {
      launch->ReStartGame();
      break;
    }
  }
  // Set even when nothing was saved; Restore then only clears the flag once the new environment is
  // there.
  restartPending_ = true;
  error_.clear();
  ++reloads_;
}

// Called on each frame while a restart is pending, and returns early until a different environment
// exists and the restart has ended. The saved value is offered once: it is released on return,
// whether or not OnReloadRestore exists or succeeds.
void Watch::Restore() {
  script::State* env = AppScriptEnvironment();
  if (env == nullptr || ReStart::Running()) return;
  const std::shared_ptr<script::detail::StateCore> core = env->core();
  if (core == restarting_.lock()) return;  // the old environment is still there
  restartPending_ = false;
  restarting_.reset();
  if (!saved_) return;
  const std::unique_ptr<lua_State, CloseState> saved = std::move(saved_);
  script::detail::EntryScope scope(*core);
  lua_State* L = core->L;
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &script::detail::MessageHandler);
  if (lua_getglobal(L, "OnReloadRestore") != LUA_TFUNCTION) {
    lua_settop(L, base);
    return;
  }
  try {
    script::CopyValue(saved.get(), 1, L, kSavedDepth);
  } catch (const script::CopyError& e) {
    engine::Log::Error(std::string("watch: OnReloadRestore failed: ") + e.what());
    lua_settop(L, base);
    return;
  }
  if (lua_pcall(L, 1, 0, base + 1) != LUA_OK) {
    engine::Log::Error(std::string("watch: OnReloadRestore failed: ") + lua_tostring(L, -1));
  } else {
    engine::Log::Info("watch: restored the app's state");
  }
  lua_settop(L, base);
}

}  // namespace vantaro::app
