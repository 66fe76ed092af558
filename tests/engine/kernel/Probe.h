#pragma once
// A behaviour that records its lifecycle calls as "<label>.<Callback>" into a shared journal.
#include <functional>
#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"

namespace kerneltest {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Probe : public engine::MonoBehaviour {
 public:
  static std::string& NextLabel() {
    static std::string next = "probe";
    return next;
  }
  std::string label = NextLabel();
  // Optional extra action per callback.
  std::function<void()> onAwake, onStart, onUpdate, onLateUpdate, onDestroy;

  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", {}); }
  void Start() override { Note("Start", onStart); }
  void Update() override { Note("Update", onUpdate); }
  void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
  void OnDisable() override { Note("OnDisable", {}); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)", {}); }
  void OnApplicationQuit() override { Note("Quit", {}); }

 private:
  void Note(const char* what, const std::function<void()>& extra) {
    Journal().push_back(label + "." + what);
    if (extra) extra();
  }
};

// Adds a Probe that carries `label` from construction on, so even Awake is journaled with it.
inline Probe* AddProbe(engine::GameObject* go, const std::string& label) {
  Probe::NextLabel() = label;
  return go->AddComponent<Probe>();
}

}  // namespace kerneltest
