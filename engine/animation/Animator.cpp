/*
 * Keeps the name and running time of one animation state plus a table of named parameters. Play
 * sets the state, Update advances its time each time it runs, and OnEnable starts the default
 * state once. Setters create a parameter on first use, while reads never add one.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void Animator::DeclareFields(FieldList<Animator>& f) {
  f("speed", &Animator::speed)("defaultState", &Animator::defaultState);
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  state_ = std::string(stateName);
  // A NaN or infinite start would stay in the sum that Update builds, so it becomes 0.
  normalizedTime_ = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
}

const Animator::Parameter* Animator::Find(std::string_view name) const {
  const auto it = parameters_.find(name);
  return it == parameters_.end() ? nullptr : &it->second;
}

Animator::Parameter& Animator::At(std::string_view name) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) it = parameters_.emplace(std::string(name), Parameter{}).first;
  return it->second;
}

void Animator::SetFloat(std::string_view name, float value) { At(name).number = value; }
float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Find(name);
  return p ? p->number : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) { At(name).number = static_cast<float>(value); }
int Animator::GetInteger(std::string_view name) const {
  const Parameter* p = Find(name);
  // Integers share the float field: after SetFloat with 2.7 this returns 2, and a NaN or infinite
  // value reads as 0.
  return p && std::isfinite(p->number) ? static_cast<int>(p->number) : 0;
}
void Animator::SetBool(std::string_view name, bool value) { At(name).flag = value; }
bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Find(name);
  return p && p->flag;
}
void Animator::SetTrigger(std::string_view name) { At(name).flag = true; }
void Animator::ResetTrigger(std::string_view name) {
  // Resetting an unknown trigger does not create it.
  if (auto it = parameters_.find(name); it != parameters_.end()) it->second.flag = false;
}
bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = parameters_.find(name);
  if (it == parameters_.end() || !it->second.flag) return false;
  it->second.flag = false;
  return true;
}

void Animator::OnEnable() {
  // Enabling again must not restart the default state.
  if (defaultPlayed_) return;
  defaultPlayed_ = true;
  // A Play made before the first enable wins over the default.
  if (!defaultState.empty() && state_.empty()) Play(defaultState);
}

void Animator::Update() {
  if (!state_.empty()) normalizedTime_ += Time::deltaTime() * speed;
}

void RegisterAnimationComponents() { ComponentRegistry::Register<Animator>("Animator"); }

}  // namespace engine
