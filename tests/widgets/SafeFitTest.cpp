/*
 * Checks how rectangles are fitted to the screen: one kept inside the safe area, and pictures
 * enlarged to the screen while keeping their aspect. Each case sets the screen first and then
 * creates the object, because the component fits itself when it is added or activated and no frame
 * is run. Later calls repeat the fit on the same object.
 */
#include "engine/asset/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/AdaptiveFullScreen.h"
#include "widgets/UISafeFit.h"

namespace {


using engine::RectTransform;
using engine::Screen;
using engine::Vector2;

class SafeFitTest : public widgets_test::WidgetTest {
 protected:
  // A rectangle stretched over the whole canvas, made after the screen is set up.
  vantaro::UISafeFit* Fit() {
    auto* go = engine::GameObject::Create("safe");
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetParent(canvas->rectTransform(), false);
    rect->SetAnchorMin(Vector2(0, 0));
    rect->SetAnchorMax(Vector2(1, 1));
    rect->SetSizeDelta(Vector2(0, 0));
    // Added last, because the fit runs during this call and needs the parent and anchors in place.
    return go->AddComponent<vantaro::UISafeFit>();
  }
  RectTransform* RectOf(const engine::Component* c) const { return dynamic_cast<RectTransform*>(c->transform()); }
};

TEST_F(SafeFitTest, SafeAreasOfALandscapePhone) {
  struct Case {
    int w, h;
    engine::Rect safe;
    Vector2 size, position;
  };
  // Sizes are relative to the canvas: the margins are subtracted, and the position moves by half
  // of their difference. In the second case 100 on the left and 0 on the right give -100 and +50.
  // In the portrait case 112.5 pixels at the top are 112.5 / 0.5625 = 200 units, hence -200 and
  // -100.
  const Case cases[] = {
      {2400, 1080, engine::Rect(80, 0, 2240, 1080), Vector2(-160, 0), Vector2(0, 0)},
      {2400, 1080, engine::Rect(100, 0, 2300, 1080), Vector2(-100, 0), Vector2(50, 0)},
      {2400, 1080, engine::Rect(0, 0, 2400, 1080), Vector2(0, 0), Vector2(0, 0)},
      // 2160 high: two pixels per unit; a 60-pixel bottom bar.
      {4800, 2160, engine::Rect(0, 60, 4800, 2100), Vector2(0, -30), Vector2(0, 15)},
      // Portrait: W / H is 0, so the width scales: 1080 / 1920 pixels per unit.
      {1080, 2400, engine::Rect(0, 0, 1080, 2287.5f), Vector2(0, -200), Vector2(0, -100)},
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.w, c.h);
    Screen::SetSafeArea(c.safe);
    vantaro::UISafeFit* fit = Fit();
    RectTransform* r = RectOf(fit);
    EXPECT_LT((r->sizeDelta() - c.size).magnitude(), 1e-2f) << c.w << " " << c.safe.x;
    EXPECT_LT((r->anchoredPosition() - c.position).magnitude(), 1e-2f) << c.w << " " << c.safe.x;
  }
}

TEST_F(SafeFitTest, RecoveryGivesTheWholeScreenAndFittingAgainShiftsFromThere) {
  Screen::SetResolution(2400, 1080);
  Screen::SetSafeArea(engine::Rect(100, 0, 2300, 1080));
  vantaro::UISafeFit* fit = Fit();
  RectTransform* r = RectOf(fit);
  fit->Recovery(true);
  EXPECT_EQ(r->sizeDelta(), Vector2(2400, 1080));
  EXPECT_EQ(r->anchoredPosition(), Vector2(0, 0));
  // Recovery(true) put the position back to 0, so this fit ends at 50 again. The next one starts
  // from 50 and reaches 100, while a fit sets the size afresh.
  fit->Recovery(false);
  EXPECT_EQ(r->sizeDelta(), Vector2(-100, 0));
  EXPECT_EQ(r->anchoredPosition(), Vector2(50, 0));
  fit->Recovery(false);
  EXPECT_EQ(r->anchoredPosition(), Vector2(100, 0)) << "each fit adds its shift";
}

class FullScreenTest : public widgets_test::WidgetTest {
 protected:
  vantaro::AdaptiveFullScreen* Picture(int tw, int th) {
    auto* go = engine::GameObject::Create("picture");
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetParent(canvas->rectTransform(), false);
    // An unlikely size, so that an untouched rectangle can be told from a fitted one.
    rect->SetSizeDelta(Vector2(7, 7));
    auto* image = go->AddComponent<engine::RawImage>();
    if (tw > 0) image->texture = engine::New<engine::Texture2D>(tw, th);
    go->SetActive(false);  // created with its texture in place, as a scene gives it
    auto* fit = go->AddComponent<vantaro::AdaptiveFullScreen>();
    go->SetActive(true);
    // Reads the rectangle of the latest picture; each call replaces the reader along with the
    // picture.
    size = [rect] { return rect->sizeDelta(); };
    return fit;
  }
  std::function<Vector2()> size;
};

TEST_F(FullScreenTest, PicturesFillTheHeightOrTheWidthByAspect) {
  struct Case {
    int sw, sh, tw, th;
    Vector2 expected;
  };
  // The picture takes the full height if the resulting width fits, and otherwise the full width.
  // For 2.1:1 the width is 2100 of 2170, so it fits; for 3:1 it would be 3000 of 2000, so the
  // height becomes 2000 / 3.
  const Case cases[] = {
      {2000, 1000, 100, 100, Vector2(1000, 1000)},  // 1:1 on 2:1 fills the height
      {2000, 1000, 300, 100, Vector2(2000, 666.6667f)},  // 3:1 fills the width
      {2170, 1000, 210, 100, Vector2(2100, 1000)},  // 2.1:1 on 2.17:1 fills the height
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.sw, c.sh);
    Picture(c.tw, c.th);
    EXPECT_LT((size() - c.expected).magnitude(), 1e-2f) << c.tw << ":" << c.th;
  }
}

TEST_F(FullScreenTest, MarginsAndAMissingTexture) {
  Screen::SetResolution(2000, 1000);
  vantaro::AdaptiveFullScreen* fit = Picture(100, 100);
  // The margin counts on both sides: 2000 - 2 × 100 and 1000 - 2 × 50. The square is then limited
  // by the height of 900.
  fit->SetImageSize(Vector2(100, 50));  // 1800 × 900 available
  EXPECT_EQ(size(), Vector2(900, 900));
  Picture(400, 100);
  fit = Picture(400, 100);
  fit->SetImageSize(Vector2(100, 50));
  // At 4:1 the width is the limit: 1800 / 4 = 450.
  EXPECT_EQ(size(), Vector2(1800, 450));
  fit->SetImageSize(Vector2(1500, 0));  // margins wider than the screen: nothing to fit into
  // The width left would be 2000 - 2 × 1500 = -1000, so the call changes nothing and the previous
  // size remains.
  EXPECT_EQ(size(), Vector2(1800, 450));

  fit = Picture(0, 0);
  EXPECT_EQ(size(), Vector2(7, 7)) << "no texture: the size stays";
  // Setting margins runs the fit again, which must also cope with a null texture.
  fit->SetImageSize(Vector2(10, 10));
  EXPECT_EQ(size(), Vector2(7, 7));
}

}  // namespace
