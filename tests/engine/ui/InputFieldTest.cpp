/*
 * Checks how a text field gains and loses focus, limits and edits its text, and reports changes.
 * SetUp places one field in the middle of the canvas and records every onValueChanged text in
 * changes. Tests focus it by pointer or by ActivateInputField, because typed text is refused
 * without focus. Text counts in characters rather than bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"

namespace {

using engine::GameObject;
using engine::InputField;

class InputFieldTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    auto* canvas = testsupport::MakeUiCanvas();
    auto* go = GameObject::Create("field");
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->SetParent(canvas->rectTransform(), false);
    // Centred on the canvas, the field covers x from 760 to 1160 and y from 500 to 580, so a press
    // at (960, 540) hits it and one at (100, 100) misses.
    rect->SetSizeDelta(engine::Vector2(400, 80));
    go->AddComponent<engine::Image>();
    field = go->AddComponent<InputField>();
    field->textComponent = GameObject::Create("shown")->AddComponent<engine::Text>();
    // Registered before any listener a test adds, so it records a change before a later listener
    // can react to it.
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
  }
  InputField* field = nullptr;
  std::vector<std::string> changes;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusAndStopsAtTheLimitInCharacters) {
  field->SetCharacterLimit(3);
  // Refused because the field has no focus yet.
  EXPECT_FALSE(field->AppendText("a"));
  pointer().Press(engine::Vector2(960, 540));
  Step();
  pointer().Release();
  Step();
  ASSERT_TRUE(field->isFocused()) << "a tap gives the focus";
  // The literal is split because b and c are hexadecimal digits and would otherwise be read as
  // part of the escape before them. The call returns true although the last character no longer
  // fits.
  EXPECT_TRUE(field->AppendText("a\xE5\x8D\xAB" "bc"));  // a, one CJK character, b, then c refused
  EXPECT_EQ(field->text(), "a\xE5\x8D\xAB" "b");
  EXPECT_EQ(changes.size(), 3u) << "one change per character";
  EXPECT_EQ(field->textComponent->text, field->text());
  EXPECT_TRUE(field->Backspace());
  EXPECT_EQ(field->text(), "a\xE5\x8D\xAB") << "a whole character goes";
  field->SetText("wxyz");
  // SetText cuts at the limit too, instead of refusing the whole string.
  EXPECT_EQ(field->text(), "wxy");
  field->SetText("wxy");
  EXPECT_EQ(changes.back(), "wxy");
  // Three typed characters, one Backspace and one SetText make five.
  EXPECT_EQ(changes.size(), 5u) << "the same text again is no change";
  // Lowering the limit shortens the text already in the field.
  field->SetCharacterLimit(1);
  EXPECT_EQ(field->text(), "w");
}

TEST_F(InputFieldTest, APressSelectsTheFieldAndAPressElsewhereEndsItsEditing) {
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  auto* events = engine::EventSystem::current();
  pointer().Press(engine::Vector2(960, 540));
  Step();
  EXPECT_EQ(events->currentSelectedGameObject(), field->gameObject()) << "where keyboards type";
  // Focus comes with the press, before any release.
  EXPECT_TRUE(field->isFocused()) << "focused from the press on";
  pointer().Release();
  Step();
  field->AppendText("hi");
  pointer().Press(engine::Vector2(100, 100));  // outside the field
  Step();
  pointer().Release();
  Step();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(field->isFocused());
  // Leaving the field reports its final text exactly once.
  EXPECT_EQ(ended, std::vector<std::string>{"hi"});
}

TEST_F(InputFieldTest, EndEditAndAChangeListenerThatRewritesTheText) {
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  field->onValueChanged.AddListener([this](const std::string& s) {
    // Runs inside the change notification and triggers a nested one. "ok" holds no exclamation
    // mark, so the recursion stops there.
    if (s.find('!') != std::string::npos) field->SetText("ok");
  });
  field->ActivateInputField();
  field->AppendText("!");
  EXPECT_EQ(field->text(), "ok");
  EXPECT_EQ(changes, (std::vector<std::string>{"!", "ok"}));
  // The field was activated above, so this refusal comes from interactable alone.
  field->interactable = false;
  EXPECT_FALSE(field->AppendText("z"));
  field->DeactivateInputField();
  // The second call finds the editing already ended and must not report it again.
  field->DeactivateInputField();
  EXPECT_EQ(ended, std::vector<std::string>{"ok"});
  EXPECT_FALSE(field->Backspace());
}

}  // namespace
