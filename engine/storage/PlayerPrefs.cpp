#include "engine/storage/PlayerPrefs.h"

#include <sqlite3.h>

#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Stored settings are saved durably when the app goes to the background (it may never return)
// and when it quits: listeners added to the running engine once there is something to save. The
// token lives in the listeners, so it expires with the engine that holds them.
std::weak_ptr<void> g_listening;

void ListenToTheEngine() {
  Engine* engine = Engine::Current();
  // Without an engine nothing is registered, and a later change tries again. A live token means
  // the listeners are already in place.
  if (engine == nullptr || !g_listening.expired()) return;
  auto token = std::make_shared<int>(0);
  engine->AddPauseListener([token](bool paused) {
    if (paused && PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
  });
  engine->AddQuitListener([token] {
    if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
  });
  g_listening = token;
}

class Store {
 public:
  std::optional<std::string> Get(std::string_view key) {
    Ensure();
    // A pending entry decides alone: an empty optional is a deleted key and hides the stored row.
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    // Under a pending DeleteAll the stored rows count as gone: after DeleteAll and SetInt("a", 1),
    // "a" reads "1" from pending_ and "b" reads as absent.
    if (cleared_ || !db_) return std::nullopt;
    std::optional<std::string> value;
    Bind(select_, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
      // Copied before the reset below, which invalidates the text pointer SQLite returned.
      value.emplace(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
    } else if (rc != SQLITE_DONE) {
      Log::Error("PlayerPrefs: cannot read " + std::string(key) + ": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    return value;
  }

  void Set(std::string_view key, std::optional<std::string> value) {
    Ensure();
    pending_.insert_or_assign(std::string(key), std::move(value));
    ListenToTheEngine();
  }

  bool HasUnsaved() const { return !pending_.empty() || cleared_; }

  void DeleteAll() {
    Ensure();
    pending_.clear();
    cleared_ = true;
    ListenToTheEngine();
  }

  bool Save() {
    // An explicit save retries a path that failed to open; other calls do not, so the error is not
    // logged on every access.
    Ensure(/*retryFailedOpen=*/true);
    return SaveOpen();
  }

  void Close() {
    // Ensure is not called, so no database is opened just to be closed. If the save fails, the
    // changes remain in memory.
    SaveOpen();
    CloseDatabase();
  }

  void Abandon() {
    pending_.clear();
    cleared_ = false;
    CloseDatabase();
  }

  std::string Path() const { return CurrentPath(); }

  std::mutex mutex;

 private:
  static std::string CurrentPath() {
    const std::string& folder = Paths::persistent();
    return folder.empty() ? std::string() : PersistentPath(folder, Persistent::Settings);
  }

  // Opens the database of the current persistent folder. A change of folder first saves to and
  // closes the open database; changes made while none was open carry over to the new one.
  void Ensure(bool retryFailedOpen = false) {
    std::string path = CurrentPath();
    if (path != path_) {
      // Must run while path_ and db_ still belong to the old folder.
      if (db_) SaveOpen();
      CloseDatabase();
      path_ = path;
      failedPath_.clear();
    }
    if (db_ || path_.empty()) return;
    if (!retryFailedOpen && failedPath_ == path_) return;
    Open();
  }

  void Open() {
    std::string error;
    try {
      fs::CreateDirectories(fs::Parent(path_));
    } catch (const IoError& e) {
      error = e.what();
    }
    if (error.empty()) {
      int code = SQLITE_OK;
      error = OpenAndConfigure(code);
      // A file that is not a database (or whose structure is damaged) would fail the same way on
      // every run, leaving settings in memory only: it is kept aside and a fresh store begins.
      if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        CloseDatabase();
        if (auto aside = MoveAside()) {
          Log::Warning("PlayerPrefs: " + path_ + " is damaged (" + error + "); kept as " + *aside +
                       ", the settings start empty");
          error = OpenAndConfigure(code);
        } else {
          error += "; it cannot be moved aside";
        }
      }
    }
    if (!error.empty()) {
      Log::Error("PlayerPrefs: cannot open " + path_ + ": " + error);
      CloseDatabase();
      failedPath_ = path_;
      return;
    }
    failedPath_.clear();
  }

  // Opens path_ and prepares it; an error text (empty on success) and the SQLite result code.
  std::string OpenAndConfigure(int& code) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      code = rc;
      return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    sqlite3_busy_timeout(db_, 2000);
    std::string error = Configure();
    code = error.empty() ? SQLITE_OK : sqlite3_errcode(db_);
    return error;
  }

  // Renames the damaged database (with its write-ahead log) to "<name>.damaged-<UTC time>" beside
  // it; the new name, or none when it cannot be moved.
  std::optional<std::string> MoveAside() const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path_ + ".damaged-" + stamp;
    for (int n = 2; fs::Exists(aside); ++n) aside = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
    try {
      fs::Rename(path_, aside);
    } catch (const IoError& e) {
      Log::Error(std::string("PlayerPrefs: ") + e.what());
      return std::nullopt;
    }
    // The log and the shared-memory index belong to the old file; a fresh store must not meet them.
    if (fs::IsFile(path_ + "-wal")) {
      try {
        fs::Rename(path_ + "-wal", aside + "-wal");
      } catch (const IoError&) {
        fs::DeleteFile(path_ + "-wal");
      }
    }
    fs::DeleteFile(path_ + "-shm");
    return aside;
  }

  // Returns an error text, empty on success.
  std::string Configure() {
    // WAL with full syncs: a committed Save survives power loss, an interrupted one rolls back.
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) != SQLITE_OK)
      return sqlite3_errmsg(db_);
    int rc = sqlite3_step(mode);
    std::string journal =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : "";
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return sqlite3_errmsg(db_);
    if (journal != "wal") return "the database refuses write-ahead logging (" + journal + ")";

    const char* setup =
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs("
        "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;";
    // The table must exist before the statements below are prepared, as SQLite resolves table
    // names while preparing.
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);

    struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM prefs WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&clear_, "DELETE FROM prefs"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    // A failure midway leaves some statements prepared; Open then calls CloseDatabase, where
    // finalizing the null ones does nothing.
    for (auto& s : statements) {
      if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
          SQLITE_OK)
        return sqlite3_errmsg(db_);
    }
    return {};
  }

  void CloseDatabase() {
    // Statements are finalized before their connection closes; nulling them makes a repeated call
    // harmless.
    for (sqlite3_stmt** s : {&select_, &upsert_, &remove_, &clear_, &begin_, &commit_, &rollback_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  static void Bind(sqlite3_stmt* stmt, std::string_view key) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }

  // Runs a prepared statement that returns no rows; false on failure.
  static bool Run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  }

  bool SaveOpen() {
    if (pending_.empty() && !cleared_) return true;
    if (!db_) {
      Log::Error(path_.empty() ? std::string("PlayerPrefs: cannot save: the persistent folder is not set")
                               : "PlayerPrefs: cannot save: " + path_ + " is not open");
      return false;
    }
    bool ok = Run(begin_);
    if (ok && cleared_) ok = Run(clear_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
      const auto& [key, value] = *it;
      if (value) {
        Bind(upsert_, key);
        sqlite3_bind_text(upsert_, 2, value->data(), static_cast<int>(value->size()),
                          SQLITE_TRANSIENT);
        ok = Run(upsert_);
      } else {
        Bind(remove_, key);
        ok = Run(remove_);
      }
    }
    if (ok) ok = Run(commit_);
    if (!ok) {
      Log::Error("PlayerPrefs: cannot save " + path_ + ": " + sqlite3_errmsg(db_));
      if (!sqlite3_get_autocommit(db_)) Run(rollback_);
      return false;
    }
    pending_.clear();
    cleared_ = false;
    // The database's files are durable now; where the folder itself must be written out for that
    // (the browser's IndexedDB), this does it.
    fs::SyncFolder(fs::Parent(path_));
    return true;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::string path_;        // database of the current persistent folder
  std::string failedPath_;  // last path that could not be opened (reported once)
  // Unsaved changes: a value, or none for a deleted key; applied after a pending DeleteAll.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
  // True while a DeleteAll waits to be saved; it counts as an unsaved change even with pending_
  // empty.
  bool cleared_ = false;
};

// Never destroyed: settings stay usable from static destructors.
Store& store() {
  static Store* s = new Store;
  return *s;
}

// The whole text must be a number within T's range: for int, "12" gives 12, while "12x", "1.5" and
// "" give none.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

template <class T>
std::string FormatNumber(T value) {
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  auto value = s.Get(key);
  return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.Set(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  auto value = s.Get(key);
  if (!value) return defaultValue;
  return ParseNumber<int>(*value).value_or(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.Set(key, FormatNumber(value));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  auto value = s.Get(key);
  if (!value) return defaultValue;
  return ParseNumber<float>(*value).value_or(defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.Set(key, FormatNumber(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.Get(key).has_value();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  // Recorded without checking that the key exists, so even an unknown key leaves something to
  // save.
  s.Set(key, std::nullopt);
}

void PlayerPrefs::DeleteAll() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.DeleteAll();
}

bool PlayerPrefs::Save() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.Save();
}

bool PlayerPrefs::HasUnsavedChanges() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.HasUnsaved();
}

void PlayerPrefs::Close() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.Close();
}

void PlayerPrefs::Abandon() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.Abandon();
}

std::string PlayerPrefs::DatabasePath() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.Path();
}

}  // namespace engine
