/*
 * Exposes ABInfo to scripts under its C++ member names, with `ab` and `referenceCount` bound as
 * plain fields, so scripts reach the bundle reference and the count without a method in between.
 */
#include "core/ABInfo.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/GameObject.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterABInfoLua(script::State& state) {
  // ABInfo() gives an empty object with count 0, whose getters find nothing; ABInfo(path) loads at
  // once and starts at 1.
  script::Class<ABInfo>(state, "ABInfo")
      .Constructor(script::SharedCtor<ABInfo>(), script::SharedCtor<ABInfo, std::string>())
      .Field("ab", &ABInfo::ab)
      .Field("referenceCount", &ABInfo::referenceCount)
      .Method("UnLoad", &ABInfo::UnLoad)
      .Method("GetAssetGO", &ABInfo::GetAssetGO)
      .Method("GetAssetAtlas", &ABInfo::GetAssetAtlas)
      .Method("GetAssetTexture", &ABInfo::GetAssetTexture)
      .Method("GetAssetTxt", &ABInfo::GetAssetTxt)
      .Method("GetAssetMaterial", &ABInfo::GetAssetMaterial)
      .Method("GetAllTextures", &ABInfo::GetAllTextures)
      .Method("GetAllAudioClips", &ABInfo::GetAllAudioClips)
      .Method("GetAudioClip", &ABInfo::GetAudioClip);
}

}  // namespace vantaro
