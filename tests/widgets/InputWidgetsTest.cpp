/*
 * Tests a row of one-digit boxes fed by a single input field, and an effect shown where the user
 * taps. Text put into the field updates the code, digits and cursors at once, without a frame in
 * between, while the finished code is reported after a delay that needs frames to pass. The tap
 * test follows one press from sound and effect to the effect's removal.
 */
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "engine/asset/AudioClip.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/ClickEffect.h"
#include "widgets/InputItemController.h"
#include "widgets/VcCodeController.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using vantaro::InputItemController;

class VcCodeTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the rectangles below need what it prepares.
    WidgetTest::SetUp();
    auto* fieldRect = Rect("input", Vector2(600, 100));
    field = fieldRect->gameObject()->AddComponent<engine::InputField>();
    // One character for each of the six boxes; a later test raises the limit to go beyond them.
    field->SetCharacterLimit(6);
    auto* holder = GameObject::Create("code");
    for (int i = 0; i < 6; ++i) {
      auto* boxRect = Rect("box", Vector2(80, 80), nullptr, false);
      auto* box = boxRect->gameObject()->AddComponent<InputItemController>();
      box->cursor = Rect("cursor", Vector2(4, 60), boxRect, false)->gameObject();
      // Hidden at first, so a visible cursor means that the controller selected the box.
      box->cursor->SetActive(false);
      box->tex_num = Rect("num", Vector2(80, 80), boxRect, false)->gameObject()->AddComponent<engine::Text>();
      boxes.push_back(box);
    }
    vc = holder->AddComponent<vantaro::VcCodeController>();
    vc->inputField = field;
    // The order of this list decides which digit goes into which box.
    for (InputItemController* b : boxes) vc->numItemList.emplace_back(b);
    vc->Init([this](std::string code) { reported.push_back(code); });
    Step();
  }
  // Which boxes show their cursor, as a string of 0 and 1.
  std::string Cursors() const {
    // The position in the string is the box's index: "001000" means that the third box is waiting
    // for input.
    std::string out;
    for (const InputItemController* b : boxes) out += b->cursor->activeSelf() ? '1' : '0';
    return out;
  }
  std::string Digits() const {
    std::string out;
    for (const InputItemController* b : boxes) out += b->tex_num->text.empty() ? "_" : b->tex_num->text;
    return out;
  }
  engine::InputField* field = nullptr;
  std::vector<InputItemController*> boxes;
  vantaro::VcCodeController* vc = nullptr;
  std::vector<std::string> reported;
};

TEST_F(VcCodeTest, TypingSixDigitsMovesTheCursorAndReportsTheCodeAFifthOfASecondLater) {
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(field->shouldHideMobileInput);
  EXPECT_EQ(Cursors(), "100000");
  // The cursor stands on the box after the last digit; after the sixth there is none left to
  // select.
  const char* cursors[] = {"010000", "001000", "000100", "000010", "000001", "000000"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(field->AppendText(std::to_string(i + 1)));
    EXPECT_EQ(Cursors(), cursors[i]) << i;
  }
  EXPECT_EQ(Digits(), "123456");
  EXPECT_EQ(vc->code, "123456");
  EXPECT_FALSE(field->AppendText("7")) << "the field takes six";
  Step(0.15);
  EXPECT_TRUE(reported.empty());
  // The total is now 0.25 s, past the 0.2 s delay; at 0.15 s nothing had been reported.
  Step(0.1);
  EXPECT_EQ(reported, std::vector<std::string>{"123456"});
  RunFrames(30);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(VcCodeTest, ALetterIsRefusedAndDeletingMovesTheCursorBack) {
  field->AppendText("12");
  // The refused letter must leave the field, the code and the boxes as they were, so all of them
  // are checked.
  field->AppendText("a");
  EXPECT_EQ(field->text(), "12");
  EXPECT_EQ(vc->code, "12");
  EXPECT_EQ(Digits(), "12____");
  EXPECT_EQ(Cursors(), "001000");

  field->AppendText("3");
  EXPECT_EQ(Cursors(), "000100");
  field->Backspace();
  EXPECT_EQ(field->text(), "12");
  EXPECT_EQ(Cursors(), "001000") << "box 3 unselected, box 2 selected";
  EXPECT_EQ(Digits(), "12____");

  // The last digit cannot be removed through the text: an empty text is refused.
  field->Backspace();
  // The first deletion turns "12" into "1"; this second one would empty the text and is undone.
  field->Backspace();
  EXPECT_EQ(field->text(), "1");
  EXPECT_EQ(Digits(), "1_____");
  RunFrames(30);
  // The code never reached six digits in this test, so no report may follow.
  EXPECT_TRUE(reported.empty());
}

TEST_F(VcCodeTest, ALimitAboveTheBoxesShowsNoExtraDigits) {
  field->SetCharacterLimit(8);
  // The seventh digit has no box. It must not be written past the end of the list, yet it stays in
  // the code.
  field->AppendText("1234567");
  EXPECT_EQ(vc->code, "1234567");
  EXPECT_EQ(Digits(), "123456");
  RunFrames(30);
  EXPECT_EQ(reported, std::vector<std::string>{"1234567"}) << "the callback reads the code at its time";
}

TEST(InputItem, SetNumberWithoutATextKeepsTheDigit) {
  testsupport::Harness h;
  auto* box = GameObject::Create("box")->AddComponent<InputItemController>();
  box->tex_num = GameObject::Create("num")->AddComponent<engine::Text>();
  box->SetNumber(std::string("4"));
  // An empty optional means no change; it does not clear the box.
  box->SetNumber(std::nullopt);
  EXPECT_EQ(box->tex_num->text, "4");
  box->SetSelect(true);  // no cursor configured: nothing to show, nothing breaks
}

class ClickEffectTest : public widgets_test::WidgetTest {};

TEST_F(ClickEffectTest, ATapPlaysBtnOnceAndShowsOneEffectForDesTime) {
  auto* manager = vantaro::AudioManager::Instance();
  // Playing the clip once makes the manager know the "Btn" cue and yields its source. It is
  // stopped at once, so that a later isPlaying() can only come from the tap.
  engine::AudioSource* cue = manager->PlayEvent(engine::AudioClip::Create("Btn", 4000, 1, 1000));
  cue->Stop();
  auto* holder = Rect("effects", Vector2(1920, 1080), nullptr, false);
  auto* templ = Rect("spark", Vector2(50, 50), nullptr, false);
  // The template is inactive, so the copy has to be activated to be seen, which is checked below.
  templ->gameObject()->SetActive(false);
  auto* effect = GameObject::Create("tapper")->AddComponent<vantaro::ClickEffect>();
  effect->parent = holder;
  effect->effect = templ->gameObject();
  effect->UICanvas = canvas;
  effect->desTime = 0.5f;
  Step();
  EXPECT_FALSE(cue->isPlaying());

  pointer().Press(Vector2(1060, 440));
  Step();
  EXPECT_TRUE(cue->isPlaying());
  ASSERT_EQ(holder->childCount(), 1);
  auto* shown = dynamic_cast<engine::RectTransform*>(holder->GetChild(0));
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  // The point is measured from the canvas centre: (1060 - 960, 440 - 540) = (100, -100).
  EXPECT_EQ(shown->anchoredPosition(), Vector2(100, -100));
  EXPECT_EQ(effect->point, Vector2(100, -100));
  RunFrames(5);
  pointer().Release();
  // Still within the half second, and the button is up again: neither holding nor releasing may
  // add a second effect.
  RunFrames(5);
  EXPECT_EQ(holder->childCount(), 1) << "one effect per press";
  RunFrames(30);
  EXPECT_EQ(holder->childCount(), 0) << "gone after desTime";
}

}  // namespace
