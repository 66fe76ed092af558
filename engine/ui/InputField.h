#pragma once
// InputField: a one-line text entry. Typing (the on-screen keyboard, or AppendText/Backspace from a
// test or a platform keyboard) goes into `text` while the field has the focus; a press on the field
// or ActivateInputField gives it the focus. A press also makes it the event system's selected object,
// where keyboards deliver their typing; when the selection moves elsewhere (a press on anything
// else), the field gives up the focus. `characterLimit` (0: none) caps the text in characters
// (UTF-8 code points), whichever way it is set. onValueChanged runs after every change of the text
// (SetTextWithoutNotify excepted), onEndEdit when the focus is given up. shouldHideMobileInput
// hides the phone's text line above the keyboard, so only the field shows what is typed.
#include <string>

#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  using StringEvent = UIEvent<std::string>;

  std::string typeName() const override { return "InputField"; }
  static void DeclareFields(FieldList<InputField>& f);

  Ref<Text> textComponent;
  bool shouldHideMobileInput = false;
  StringEvent onValueChanged;
  StringEvent onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& value) { Set(value, true); }
  void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
  int characterLimit() const { return characterLimit_; }
  // Also trims the current text to the new limit (without notifying).
  void SetCharacterLimit(int limit);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Keyboard input: each character of `typed` in turn (none past the limit), one change each; only
  // while focused and interactable. False when nothing was taken.
  bool AppendText(const std::string& typed);
  // Deletes the last character (while focused); false when there was none.
  bool Backspace();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

 private:
  void Set(const std::string& value, bool notify);
  void Show();

  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
};

}  // namespace engine
