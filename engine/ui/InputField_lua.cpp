// InputField as scripts see it, with its onValueChanged and onEndEdit events.
#include <string>

#include "engine/ui/EventData.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

// What a script holds for one of a field's two events. It keeps a reference to the field and a
// flag instead of a pointer to the event, and looks the event up on each call, so a handle kept
// after the field is destroyed raises an error rather than reaching freed memory.
struct InputFieldEvent {
  engine::Ref<engine::InputField> owner;
  bool endEdit = false;
  engine::InputField::StringEvent& event() const {
    engine::InputField* field = owner.get();
    if (field == nullptr) throw Error("object has been destroyed");
    return endEdit ? field->onEndEdit : field->onValueChanged;
  }
};

// The pair by which a listener is found again: it comes from the Lua function itself, not from the
// wrapper around it. A callback that holds no Lua function gives two nulls.
std::pair<const void*, const void*> InputFieldKeyOf(const Callback<void(std::string)>& callback) {
  if (const LuaFunction* lua = callback.lua()) return {IdentityOf(*lua), CoreOf(*lua)};
  return {nullptr, nullptr};
}

}  // namespace

void RegisterInputField(State& s) {
  using engine::InputField;
  Class<InputFieldEvent>(s, "InputFieldEvent")
      .Method("AddListener",
              [](InputFieldEvent& e, Callback<void(std::string)> f) {
                if (f.empty()) return;
                const auto [key, scope] = InputFieldKeyOf(f);
                // The event stores a new lambda around the callback, which could not be matched
                // later, so the key and scope are stored with it.
                e.event().AddListener([f](const std::string& v) { f(v); }, key, scope);
              })
      .Method("RemoveListener",
              [](InputFieldEvent& e, Callback<void(std::string)> f) {
                // The same Lua function yields the same pair as in AddListener, which is how its
                // listener is found.
                const auto [key, scope] = InputFieldKeyOf(f);
                return e.event().RemoveListener(key, scope);
              })
      .Method("RemoveAllListeners", [](InputFieldEvent& e) { e.event().RemoveAllListeners(); })
      .Method("Invoke", [](InputFieldEvent& e, const std::string& v) { e.event().Invoke(v); })
      .Method("GetListenerCount", [](InputFieldEvent& e) { return e.event().listenerCount(); });
  // Assigning text goes through SetText and so notifies listeners; SetTextWithoutNotify is the
  // quiet way. Each read of onValueChanged or onEndEdit makes a new handle to the same event, and
  // neither has a setter, so scripts can change the listeners but not replace the event.
  Class<InputField>(s, "InputField")
      .Base<engine::Selectable>()
      .Property("text", &InputField::text, &InputField::SetText)
      .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
      .Field("shouldHideMobileInput", &InputField::shouldHideMobileInput)
      .Property("isFocused", &InputField::isFocused)
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField)
      .Method("AppendText", &InputField::AppendText)
      .Method("Backspace", &InputField::Backspace)
      .Property("textComponent", [](const InputField& f) { return f.textComponent.get(); },
                [](InputField& f, engine::Text* t) { f.textComponent = engine::Ref<engine::Text>(t); })
      .Property("onValueChanged", [](InputField& f) { return InputFieldEvent{engine::Ref<InputField>(&f), false}; })
      .Property("onEndEdit", [](InputField& f) { return InputFieldEvent{engine::Ref<InputField>(&f), true}; });
}

}  // namespace script::detail
