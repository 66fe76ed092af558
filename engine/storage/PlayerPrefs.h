#pragma once
// Stored settings: text keys to text values, kept in "prefs.db" (SQLite) in the persistent
// folder. Changes live in memory until Save() writes them all in one transaction; the engine
// saves on pause and quit. The database is in WAL mode with full syncs, so a crash loses at most
// the changes made since the last Save, never the stored ones.
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  // Ints and floats are stored as their decimal text; a value that is not such a number reads
  // as the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the unsaved changes durably. False (and an error line) when the database cannot be
  // written; the changes then stay pending for the next Save.
  static bool Save();
  // Whether changes wait for Save (the engine saves them when the app pauses or quits).
  static bool HasUnsavedChanges();
  // Saves, then drops the connection; the next call opens the database again, in the persistent
  // folder of that moment. Changing the persistent folder also closes the old database.
  static void Close();
  // Test seam for a crash: drops the connection and every unsaved change without saving.
  static void Abandon();
  // The database file in use or about to be used ("" while the persistent folder is unset).
  static std::string DatabasePath();
};

}  // namespace engine
