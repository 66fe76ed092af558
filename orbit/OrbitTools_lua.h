#pragma once
// The script members of `Tools` that this module provides. The utility class is one script class
// made of several modules' members: whichever module binds `Tools` adds these with
// `AddOrbitToolsMembers(script::Class<...>(state, "Tools"))`.
#include <string>

#include "orbit/OrbitTools.h"
#include "script/Registrar.h"

namespace vantaro {

template <class T>
script::Class<T>& AddOrbitToolsMembers(script::Class<T>& c) {
  return c.StaticMethod("GetLonLat", &OrbitTools::GetLonLat)
      .StaticMethod("GetLonLatByPosition", &OrbitTools::GetLonLatByPosition)
      .StaticMethod("GetLocalDirByLonLat", &OrbitTools::GetLocalDirByLonLat)
      .StaticMethod("GetPosFromLatAndLong", &OrbitTools::GetPosFromLatAndLong)
      .StaticMethod("ConvertDigitalToDegrees", &OrbitTools::ConvertDigitalToDegrees)
      .StaticMethod("GetTrackPosList", &OrbitTools::GetTrackPosList)
      .StaticMethod("GetChangeTrackPosList", &OrbitTools::GetChangeTrackPosList);
}
template <class T>
script::Class<T>& AddOrbitToolsMembers(script::Class<T>&& c) {
  return AddOrbitToolsMembers(c);
}

}  // namespace vantaro
