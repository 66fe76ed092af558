#pragma once
// MiAccountInfo: the Xiaomi account record a login delivers.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/Value.h"

namespace vantaro {

struct MiAccountInfo {
  int64_t uid = 0;
  std::string sessionId;
  std::string nikename;

  // Read from the SDK's login result object (its fields "uid", "sessionId", "nikename"); none when
  // there is no object. A field that is missing or of another kind reads as 0 or empty.
  static std::optional<MiAccountInfo> FromPlatform(const engine::json::Value* result);
};

}  // namespace vantaro
