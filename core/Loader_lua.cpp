/*
 * Publishes Loader and its nested ChannelConfig to scripts, tying each script-side name to a C++
 * member. Nothing is loaded here; a bound call runs straight into the Loader methods. Scene loads,
 * CheckNeedCopyVersion, CopyRes and HotUpdate start coroutines and report through callbacks, so
 * returning from them does not mean the work is done. The coroutine bodies themselves are not
 * bound.
 */
#include "core/ABInfo.h"
#include "core/Loader.h"
#include "core/SingletonLua.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/Texture2D.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterLoaderLua(script::State& state) {
  script::Class<Loader::ChannelConfig>(state, "ChannelConfig")
      .Constructor(script::Ctor<Loader::ChannelConfig>())
      .Field("environment", &Loader::ChannelConfig::environment)
      .Field("loginSDK", &Loader::ChannelConfig::loginSDK);

  // Kept in a named variable because the base class and the singleton binding are both applied to
  // it before the members are chained on.
  script::Class<Loader> c(state, "Loader");
  c.Base<engine::MonoBehaviour>();
  // The quoted names are what scripts use, so changing one breaks its callers even when the C++
  // member stays. Scripts share the bundle counts with C++: LoadAssetBundle takes a reference that
  // UnLoadBundle gives back, while GetAB only looks up and takes none.
  BindSingleton(c)
      .Field("platform", &Loader::platform)
      .Field("VersionPath_S", &Loader::VersionPath_S)
      .Field("VersionPath_P", &Loader::VersionPath_P)
      .Field("StreamingAssetsPath", &Loader::StreamingAssetsPath)
      .Field("PersistentDataPath", &Loader::PersistentDataPath)
      .Field("platformPath", &Loader::platformPath)
      .Field("LocalAssetPath", &Loader::LocalAssetPath)
      .Field("ServerResPath", &Loader::ServerResPath)
      .Field("versionConfig_P", &Loader::versionConfig_P)
      .Field("channelConfig", &Loader::channelConfig)
      .Method("LoadChannelConfig", &Loader::LoadChannelConfig)
      .Method("LoadManifest", &Loader::LoadManifest)
      .Method("LoadLua", &Loader::LoadLua)
      .Method("GetLua", &Loader::GetLua)
      .Method("HasAssetBundle", &Loader::HasAssetBundle)
      .Method("LoadAssetBundle", &Loader::LoadAssetBundle)
      .Method("UnLoadBundle", &Loader::UnLoadBundle)
      .Method("GetAB", &Loader::GetAB)
      .Method("GetGO", &Loader::GetGO)
      .Method("GetAudioClip", &Loader::GetAudioClip)
      .Method("GetAllAudioClips", &Loader::GetAllAudioClips)
      .Method("GetAtlas", &Loader::GetAtlas)
      .Method("GetTexture", &Loader::GetTexture)
      .Method("GetTxt", &Loader::GetTxt)
      .Method("GetMaterial", &Loader::GetMaterial)
      .Method("LoadSceneLocal", &Loader::LoadSceneLocal)
      .Method("LoadScene", &Loader::LoadScene)
      .Method("ClearAll", &Loader::ClearAll)
      .Method("ClearBut", &Loader::ClearBut)
      .Method("CheckNeedCopyVersion", &Loader::CheckNeedCopyVersion)
      .Method("CopyRes", &Loader::CopyRes)
      .Method("DeleteDirectory", &Loader::DeleteDirectory)
      .Method("HotUpdate", &Loader::HotUpdate);
}

}  // namespace vantaro
