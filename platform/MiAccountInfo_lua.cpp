/*
 * Lets scripts create account records and access their three fields; reading one from JSON is not
 * bound.
 */
#include "platform/MiAccountInfo.h"
#include "script/Lua.h"

namespace vantaro {

void RegisterMiAccountInfoLua(script::State& state) {
  script::Class<MiAccountInfo>(state, "MiAccountInfo")
      .Constructor(script::Ctor<MiAccountInfo>())
      .Field("uid", &MiAccountInfo::uid)
      .Field("sessionId", &MiAccountInfo::sessionId)
      .Field("nikename", &MiAccountInfo::nikename);
}

}  // namespace vantaro
