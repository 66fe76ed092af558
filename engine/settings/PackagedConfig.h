#pragma once
// The one reader of the configuration files packaged with the app ("BuildSettings.json",
// "DesktopPlatform.json"). Each file is read once per packaged folder (again after
// Paths::SetPackaged or Forget) and kept; modules see it through typed views: View<T> fills a
// record with declared fields (engine/json/Fields.h) from the file, File gives the parsed document
// for free-form sections.
//
// The error rule, the same for every file and every view:
//   - no packaged folder, or no such file in it: the defaults (every view reads as its record's
//     defaults), nothing logged;
//   - a file that is there but cannot be read, is not JSON or is not a JSON object: every view of
//     it reads as its defaults;
//   - a member of the wrong kind for a view (a number where a text belongs, a negative size): that
//     view reads as its defaults, other views of the file are unaffected;
//   - each such error is logged once per reading of the file, as one error line
//     "<file name without .json>: <path>: <reason>", the reason naming the member:
//     "BuildSettings: /app/BuildSettings.json: serverHosts.Orvia2: expected a string, got the number 7",
//     or for the whole file: "...: not valid JSON: ...; BuildSettings.json is not a JSON object, so
//     every setting in it keeps its default".
// Main thread only. References from File stay valid until the file is read again.
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

class PackagedConfig {
 public:
  // The file as parsed: a JSON object, or null when it is missing or broken.
  static const json::Value& File(std::string_view name);

  // The record T read from the file; its defaults when the file is missing or broken or one of
  // T's members does not fit (reported as above).
  template <class T>
  static T View(std::string_view name) {
    T out{};
    try {
      json::FromValue(File(name), out);
    } catch (const json::JsonError& e) {
      Report(name, e.what());
      return T{};
    }
    return out;
  }

  // Logs an error of the file (once per reading of it).
  static void Report(std::string_view name, std::string_view reason);
  // Where the file is: "<packaged>/<name>" (empty without a packaged folder).
  static std::string PathOf(std::string_view name);
  // Forgets what was read of the file; the next use reads it again (tests write a new one).
  static void Forget(std::string_view name);
};

}  // namespace engine
