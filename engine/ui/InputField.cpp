/*
 * Keeps a text entry's string, focus and character limit in step. A click or a selection gives the
 * focus, which AppendText and Backspace require; both build a new string and pass it to Set, which
 * cuts, stores, shows and announces it. Text is stored as UTF-8 bytes but limited and deleted by
 * whole characters.
 */
#include "engine/ui/InputField.h"

#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace engine {


namespace {

// Byte length of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The byte length of the first `count` characters of `text`.
size_t PrefixBytes(const std::string& text, size_t count) {
  // Clamped to the end, so a sequence cut short cannot push the result past the text. For "aé" (3
  // bytes), a count of 1 gives 1 and a count of 2 gives 3.
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n)
    i = std::min(text.size(), i + SequenceLength(static_cast<unsigned char>(text[i])));
  return i;
}

size_t Characters(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) i += SequenceLength(static_cast<unsigned char>(text[i]));
  return n;
}

}  // namespace

// The limit and the text load through their setters, so the text ends up within the limit
// whichever is applied first, and no listener runs.
void InputField::DeclareFields(FieldList<InputField>& f) {
  f.Inherit<Selectable>();
  f("textComponent", &InputField::textComponent)("shouldHideMobileInput", &InputField::shouldHideMobileInput)(
      "characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)(
      "text", &InputField::text, &InputField::SetTextWithoutNotify);
}

void InputField::Set(const std::string& value, bool notify) {
  std::string next = value;
  // Cut before the comparison: with a limit of 3, setting "abcd" over "abc" is no change and
  // notifies nobody.
  if (characterLimit_ > 0) next.resize(PrefixBytes(next, static_cast<size_t>(characterLimit_)));
  if (next == text_) return;
  text_ = std::move(next);
  Show();
  // Comes last, since a listener may destroy the field.
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
  // A negative limit becomes 0, which means none.
  characterLimit_ = std::max(0, limit);
  if (characterLimit_ > 0 && Characters(text_) > static_cast<size_t>(characterLimit_)) {
    text_.resize(PrefixBytes(text_, static_cast<size_t>(characterLimit_)));
    Show();
  }
}

void InputField::Show() {
  if (Text* shown = textComponent.get()) shown->text = text_;
}

void InputField::ActivateInputField() {
  if (isActiveAndEnabled() && IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that deactivates the field again returns early and
  // onEndEdit is not repeated.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

bool InputField::AppendText(const std::string& typed) {
  bool took = false;
  const Ref<InputField> self(this);  // a listener may destroy the field between two characters
  for (size_t i = 0; i < typed.size();) {
    if (self.get() == nullptr) break;
    const size_t n = std::min(typed.size() - i, SequenceLength(static_cast<unsigned char>(typed[i])));
    const std::string character = typed.substr(i, n);
    i += n;
    // Tested for each character because a listener may have taken the focus away after the one
    // before.
    if (!focused_ || !IsInteractable()) break;
    if (characterLimit_ > 0 && Characters(text_) >= static_cast<size_t>(characterLimit_)) break;
    Set(text_ + character, true);
    took = true;
  }
  return took;
}

bool InputField::Backspace() {
  if (!focused_ || text_.empty()) return false;
  const size_t count = Characters(text_);
  // Drops a whole character, however many bytes it has: "aé" becomes "a".
  Set(text_.substr(0, PrefixBytes(text_, count - 1)), true);
  return true;
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSelect(BaseEventData&) { ActivateInputField(); }
void InputField::OnDeselect(BaseEventData&) { DeactivateInputField(); }

}  // namespace engine
