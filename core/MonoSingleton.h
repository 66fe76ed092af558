#pragma once
// MonoSingleton<T>: the one registered component of class T, living on a scene object under
// "Boot". Singleton<T>: the one plain instance of a class.
//
// T names its scene object with `static constexpr std::string_view kClassName`.
// The accessor registers an active component found in the loaded scenes, or creates one on a new
// scene object named after the class and parents it under "Boot" (created with KeepAcrossScenes
// when missing); in both cases it then calls Init(). A component created by the accessor therefore
// runs Init() twice (in its creation step and in the accessor), so Init() must be idempotent.
#include <string>
#include <string_view>

#include "core/KeepAcrossScenes.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace vantaro {

inline constexpr std::string_view kBootObjectName = "Boot";

// The "Boot" object that every created singleton lives under; made when missing.
engine::GameObject* FindOrCreateBoot();

// What every MonoSingleton<T> is, whatever its T: the restart finds them all through it.
class MonoSingletonBase : public engine::MonoBehaviour {};

template <class T>
class MonoSingleton : public MonoSingletonBase {
 public:
  static T* Instance() {
    if (T* live = mInstance.get()) return live;
    mInstance = engine::Ref<T>(engine::Object::FindObjectOfType<T>());
    if (!mInstance) {
      engine::GameObject* holder = engine::GameObject::Create(std::string(T::kClassName));
      T* created = holder->AddComponent<T>();  // its creation step runs here
      mInstance = engine::Ref<T>(created);
      holder->transform()->SetParent(FindOrCreateBoot()->transform());
    }
    T* instance = mInstance.get();
    if (instance) static_cast<MonoSingleton*>(instance)->Init();
    return instance;
  }

  // Does nothing: calling it through Instance() only makes sure the instance exists.
  void Startup() {}

  void DestroySelf() {
    Dispose();
    mInstance = nullptr;
    engine::Object::Destroy(gameObject());
  }

  virtual void Dispose() {}

  // The registered instance, without creating one (null when none is registered or it is gone).
  static T* Existing() { return mInstance.get(); }

 protected:
  virtual void Init() {}

  // The base creation step; GameLaunch, BundleLoader and MaskImgHelper replace it with their own.
  void Awake() override {
    if (!mInstance) {
      mInstance = engine::Ref<T>(static_cast<T*>(this));
      Init();
    }
    engine::Object::DontDestroyOnLoad(gameObject());
  }

  static inline engine::Ref<T> mInstance;
};

template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (!_instance) _instance = new T();  // never cleared, like the process-wide value it is
    return *_instance;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace vantaro
