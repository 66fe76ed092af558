#include "core/ReStart.h"

#include <string>

#include "core/GameLaunch.h"
#include "core/KeepAcrossScenes.h"
#include "core/Loader.h"
#include "engine/asset/Resources.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace vantaro {

void ReStart::Install(std::function<void()> beforeRestart) {
  GameLaunch::SetRestartHandler([beforeRestart = std::move(beforeRestart)](GameLaunch& launch) {
    if (beforeRestart) beforeRestart();
    Begin(launch);
  });
}

void ReStart::Begin(GameLaunch&) {
  auto* go = engine::GameObject::Create(kObjectName);
  auto* host = go->AddComponent<KeepAcrossScenes>();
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

  for (KeepAcrossScenes* kept : engine::Object::FindObjectsOfType<KeepAcrossScenes>(true)) {
    engine::GameObject* go = kept->gameObject();
    if (go == self.get() || go->name() == kObjectName) continue;
    engine::Object::DestroyImmediate(go);
  }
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
