// The stored settings, PlayerPrefs, as scripts see them.
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/PlayerPrefs.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

// Stored settings: a missing key reads as the default given, else "", 0 or 0.0.
void BindPlayerPrefs(State& s) {
  using engine::PlayerPrefs;
  // The getters need lambdas because a function pointer carries no C++ default arguments; the
  // optional parameter lets scripts leave the default out.
  Class<PlayerPrefs>(s, "PlayerPrefs")
      .StaticMethod("GetString", [](std::string_view key, std::optional<std::string> defaultValue) {
        // The temporary string from value_or outlives the call that views it, and the result is a
        // separate string.
        return PlayerPrefs::GetString(key, defaultValue.value_or(""));
      })
      .StaticMethod("SetString", &PlayerPrefs::SetString)
      .StaticMethod("GetInt", [](std::string_view key, std::optional<int> defaultValue) {
        // Stored text must be an int in full: with "1.5" stored and 7 as default, this returns 7.
        return PlayerPrefs::GetInt(key, defaultValue.value_or(0));
      })
      .StaticMethod("SetInt", &PlayerPrefs::SetInt)
      .StaticMethod("GetFloat", [](std::string_view key, std::optional<float> defaultValue) {
        // Text written by SetInt parses here as well, so a stored "3" reads as 3.0.
        return PlayerPrefs::GetFloat(key, defaultValue.value_or(0.0f));
      })
      .StaticMethod("SetFloat", &PlayerPrefs::SetFloat)
      .StaticMethod("HasKey", &PlayerPrefs::HasKey)
      .StaticMethod("DeleteKey", &PlayerPrefs::DeleteKey)
      .StaticMethod("DeleteAll", &PlayerPrefs::DeleteAll)
      .StaticMethod("Save", &PlayerPrefs::Save);
}

}  // namespace

void RegisterPlayerPrefs(State& state) { BindPlayerPrefs(state); }

}  // namespace script::detail
