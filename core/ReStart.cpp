#include "core/ReStart.h"

#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/KeepAcrossScenes.h"
#include "core/Loader.h"
#include "core/MonoSingleton.h"
#include "engine/asset/Resources.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"

namespace vantaro {

void ReStart::Install(std::function<void()> beforeRestart) {
  GameLaunch::SetRestartHandler([beforeRestart = std::move(beforeRestart)](GameLaunch& launch) {
    if (Running()) {
      engine::Log::Info("ReStart: a restart is already under way; this one joins it");
      return;
    }
    if (beforeRestart) beforeRestart();
    Begin(launch);
  });
}

bool ReStart::Running() { return running_.get() != nullptr; }

void ReStart::Begin(GameLaunch& launch) {
  if (Running()) return;
  auto* go = engine::GameObject::Create(kObjectName);
  auto* host = go->AddComponent<KeepAcrossScenes>();
  running_ = engine::Ref<engine::GameObject>(go);
  // Between the old launch component's end and the new launch scene, GameLaunch.Instance finds
  // this one instead of making an unconfigured component that the next start would run on.
  GameLaunch::AddStandIn(*go, launch);
  host->StartCoroutine(Run(host));
}

engine::Task ReStart::Run(KeepAcrossScenes* host) {
  engine::Ref<engine::GameObject> self(host->gameObject());
  // ReStartGame is usually called from a script: its environment cannot go while it runs.
  co_await engine::NextFrame{};

  // The old run's ticks and pause handlers go; destroy handlers stay (the old launch component's
  // destroy relay below calls them).
  GameLaunch::ClearTickAndPauseCallbacks();
  for (GameLaunch* launch : engine::Object::FindObjectsOfType<GameLaunch>(true)) launch->DropEnvironment();
  Loader::Instance()->ClearAll();
  co_await engine::NextFrame{};

  // Handles, not pointers: destroying a kept object takes the kept objects below it along, and
  // the destroy callbacks it relays may destroy others.
  std::vector<engine::Ref<engine::GameObject>> kept;
  for (KeepAcrossScenes* marker : engine::Object::FindObjectsOfType<KeepAcrossScenes>(true))
    if (marker->gameObject() != self.get()) kept.emplace_back(marker->gameObject());
  // A singleton placed in a scene keeps its object across loads without the marker: it goes too,
  // or every launch scene loaded again would add one more beside it.
  const engine::Scene survivors = engine::SceneRegistry::dontDestroyOnLoad();
  for (MonoSingletonBase* single : engine::Object::FindObjectsOfType<MonoSingletonBase>(true))
    if (single->gameObject() != self.get() && single->gameObject()->scene() == survivors)
      kept.emplace_back(single->gameObject());
  for (const auto& ref : kept)
    if (engine::GameObject* go = ref.get()) engine::Object::DestroyImmediate(go);
  co_await engine::NextFrame{};

  engine::SceneManager::LoadScene(kEmptyScene, engine::LoadSceneMode::Single);
  co_await engine::NextFrame{};

  engine::SceneManager::LoadScene(kLaunchScene, engine::LoadSceneMode::Single);
  co_await engine::NextFrame{};

  engine::Log::Info("ReStart: the launch scene is loaded again");
  engine::Resources::UnloadUnusedAssets();
  if (engine::GameObject* go = self.get()) engine::Object::DestroyImmediate(go);
}

}  // namespace vantaro
