#pragma once
// Animator: a model's animation controller, as far as the app drives it. It plays one state at a
// time by name, runs that state's normalized time at `speed` per second of scaled time (there is
// no clip data here, so one unit of normalized time is one second at speed 1), and keeps the
// controller's parameters: floats, integers, flags and triggers, which scripts set and read.
// A parameter that was never set reads as 0 (or false).
#include <map>
#include <string>
#include <string_view>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class Animator final : public MonoBehaviour {
 public:
  std::string typeName() const override { return "Animator"; }
  static void DeclareFields(FieldList<Animator>& f);

  float speed = 1.0f;
  // The state played when the animator first becomes enabled (none when empty).
  std::string defaultState;

  // Starts `stateName` at `normalizedTime` (a state that is playing starts over).
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  // The state playing, "" before the first Play.
  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view stateName) const { return !state_.empty() && state_ == stateName; }
  float normalizedTime() const { return normalizedTime_; }

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger is a flag that stays set until it is consumed (ConsumeTrigger) or reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Whether the trigger was set; clears it.
  bool ConsumeTrigger(std::string_view name);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Parameter {
    float number = 0.0f;  // floats and integers
    bool flag = false;    // flags and triggers
  };
  const Parameter* Find(std::string_view name) const;
  Parameter& At(std::string_view name);

  std::map<std::string, Parameter, std::less<>> parameters_;
  std::string state_;
  float normalizedTime_ = 0.0f;
  bool defaultPlayed_ = false;
};

// Registers Animator with the component registry (scene files name it).
void RegisterAnimationComponents();

}  // namespace engine
