#pragma once
// AwakeBatch: holds back the creation step of behaviours while an object tree is being built from
// data (scene files, Instantiate), so that every configured field is in place before any Awake.
//
//   {
//     AwakeBatch batch;
//     GameObject* go = GameObject::Create("Boot");
//     auto* launch = go->AddComponent<GameLaunch>();   // no Awake yet
//     launch->server = ...;                             // fill fields, build children
//   }                                                   // Awake, OnEnable now, in the order added
//
// When the outermost batch ends, each held behaviour still alive on an object active in the
// hierarchy runs Awake and then (if enabled) OnEnable, in the order the behaviours were added.
// Behaviours whose object is inactive by then wake on its first activation, as usual.
namespace engine {

class AwakeBatch {
 public:
  AwakeBatch();
  ~AwakeBatch();
  AwakeBatch(const AwakeBatch&) = delete;
  AwakeBatch& operator=(const AwakeBatch&) = delete;

  // Whether a batch is open now.
  static bool active();
};

}  // namespace engine
