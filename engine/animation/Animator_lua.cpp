// The animation controller as scripts see it.
#include <optional>
#include <string>

#include "engine/animation/Animator.h"
#include "script/Lua.h"

namespace script::detail {

// Binds Animator for one script state. Lambdas take names as std::string and pass them on as the
// string_view that Animator expects. Scripts can set and reset a trigger, but ConsumeTrigger is
// not bound, so consuming one is left to C++ code.
void RegisterAnimation(State& s) {
  using engine::Animator;
  // The currentState lambda returns by value, so a script gets its own copy of the name and not a
  // reference into the animator.
  Class<Animator>(s, "Animator")
      .Base<engine::MonoBehaviour>()
      .Field("speed", &Animator::speed)
      .Field("defaultState", &Animator::defaultState)
      .Property("currentState", [](const Animator& a) { return a.currentState(); })
      .Property("normalizedTime", &Animator::normalizedTime)
      .Method("Play", [](Animator& a, const std::string& state, std::optional<float> normalizedTime) {
        // A script may leave the time out: Play("Run") starts at 0, Play("Run", 0.5) at 0.5.
        a.Play(state, normalizedTime.value_or(0.0f));
      })
      .Method("IsInState", [](const Animator& a, const std::string& state) { return a.IsInState(state); })
      .Method("SetFloat", [](Animator& a, const std::string& name, float v) { a.SetFloat(name, v); })
      .Method("GetFloat", [](const Animator& a, const std::string& name) { return a.GetFloat(name); })
      .Method("SetInteger", [](Animator& a, const std::string& name, int v) { a.SetInteger(name, v); })
      .Method("GetInteger", [](const Animator& a, const std::string& name) { return a.GetInteger(name); })
      .Method("SetBool", [](Animator& a, const std::string& name, bool v) { a.SetBool(name, v); })
      .Method("GetBool", [](const Animator& a, const std::string& name) { return a.GetBool(name); })
      .Method("SetTrigger", [](Animator& a, const std::string& name) { a.SetTrigger(name); })
      .Method("ResetTrigger", [](Animator& a, const std::string& name) { a.ResetTrigger(name); });
}

}  // namespace script::detail
