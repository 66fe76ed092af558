/*
 * Looks up the "Boot" object by name and creates it, with its KeepAcrossScenes component, only
 * when absent.
 */
#include "core/MonoSingleton.h"

namespace vantaro {

engine::GameObject* FindOrCreateBoot() {
  if (engine::GameObject* boot = engine::GameObject::Find(kBootObjectName)) return boot;
  engine::GameObject* boot = engine::GameObject::Create(std::string(kBootObjectName));
  boot->AddComponent<KeepAcrossScenes>();
  return boot;
}

}  // namespace vantaro
