/*
 * Fills the engine's component registry in one call, which has to run before a scene naming one of
 * these types is loaded. The strings are the lookup keys, so renaming a C++ class must leave its
 * string alone or existing scenes stop resolving.
 */
#include "core/CoreComponents.h"

#include "core/AudioManager.h"
#include "core/BundleLoader.h"
#include "core/GameLaunch.h"
#include "core/HttpDownLoad.h"
#include "core/KeepAcrossScenes.h"
#include "core/Loader.h"
#include "core/LuaBehaviour.h"
#include "core/MaskWordMgr.h"
#include "core/UIStart.h"
#include "engine/scene/ComponentRegistry.h"

namespace vantaro {

void RegisterCoreComponents() {
  engine::ComponentRegistry::Register<GameLaunch>("GameLaunch");
  engine::ComponentRegistry::Register<LuaBehaviour>("LuaBehaviour");
  engine::ComponentRegistry::Register<KeepAcrossScenes>("KeepAcrossScenes");
  engine::ComponentRegistry::Register<Loader>("Loader");
  engine::ComponentRegistry::Register<AudioManager>("AudioManager");
  engine::ComponentRegistry::Register<MaskWordMgr>("MaskWordMgr");
  // The audio component types are registered by the engine's own function rather than one by one
  // here.
  engine::RegisterAudioComponents();
  engine::ComponentRegistry::Register<HttpDownLoad>("HttpDownLoad");
  engine::ComponentRegistry::Register<BundleLoader>("BundleLoader");
  engine::ComponentRegistry::Register<UIStart>("UIStart");
}

}  // namespace vantaro
