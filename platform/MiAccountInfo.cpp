/*
 * Builds an account record from a login's JSON result, where an unusable field keeps its default
 * instead of rejecting the record.
 */
#include "platform/MiAccountInfo.h"

namespace vantaro {

std::optional<MiAccountInfo> MiAccountInfo::FromPlatform(const engine::json::Value* result) {
  if (result == nullptr || result->isNull()) return std::nullopt;
  MiAccountInfo info;
  const engine::json::Value& uid = (*result)["uid"];
  if (uid.isInteger()) {
    try {
      info.uid = uid.AsInt64();
    } catch (const engine::json::JsonError&) {
      info.uid = 0;  // beyond 64 bits signed
    }
  } else if (uid.isString()) {
    // stoll throws on text without a leading number or beyond 64 bits; the uid then stays 0.
    try {
      size_t used = 0;
      const long long parsed = std::stoll(uid.AsString(), &used);
      // stoll stops at the first non-digit: "123abc" uses 3 of 6 characters and is refused.
      if (used == uid.AsString().size()) info.uid = parsed;
    } catch (const std::exception&) {
    }
  }
  const engine::json::Value& session = (*result)["sessionId"];
  if (session.isString()) info.sessionId = session.AsString();
  const engine::json::Value& name = (*result)["nikename"];
  if (name.isString()) info.nikename = name.AsString();
  return info;
}

}  // namespace vantaro
