/*
 * Pins down the arithmetic of the colour and rectangle value types with small hand-checked
 * numbers. The colour tests cover operators, blending, and conversion to bytes, HSV and linear
 * light. The rectangle tests cover edges, setters, containment, overlap and clamping, including
 * sizes that are negative. Each test builds its own values, so none depends on another or on a
 * particular order.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {
namespace {

TEST(Color, PresetsAndOperators) {
  EXPECT_EQ(Color::white(), Color(1, 1, 1, 1));
  EXPECT_EQ(Color::black(), Color(0, 0, 0, 1));
  EXPECT_EQ(Color::clear(), Color(0, 0, 0, 0));
  EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
  // Operators treat alpha like the other channels and do not clamp: 1 + 1 gives an alpha of 2, and
  // the subtraction below leaves 0.
  EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
  EXPECT_EQ(Color::white() - Color::blue(), Color(1, 1, 0, 0));
  EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color(1, 0.5f, 0.2f, 1) * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0.25f, 0.1f, 0.5f));
  EXPECT_EQ(Color(1, 1, 1, 1) / 4, Color(0.25f, 0.25f, 0.25f, 0.25f));
  EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
  EXPECT_FLOAT_EQ(Color(0.1f, 0.7f, 0.3f).maxColorComponent(), 0.7f);
  EXPECT_EQ(Color::red()[0], 1.0f);
  // Valid indexes are 0 to 3, for r, g, b and a.
  EXPECT_THROW(Color::red()[4], std::out_of_range);
}

TEST(Color, LerpClampsUnlessUnclamped) {
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2.0f), Color::white());
  // From clear, a factor of 2 gives 0 + 0.5 * 2 = 1 in each channel, whereas Lerp above treats 2
  // as 1.
  EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color(0.5f, 0.5f, 0.5f, 0.5f), 2.0f), Color::white());
}

TEST(Color, Color32ConversionClampsAndRounds) {
  Color32 c(Color(1, 0.5f, 0, 1));
  // 0.5 * 255 = 127.5 rounds up to 128; cutting off the fraction would give 127.
  EXPECT_EQ(c, Color32(255, 128, 0, 255));
  // Channels are limited to 0..1 before scaling, so -1 becomes 0 and 2 becomes 255 instead of
  // wrapping around in a byte.
  EXPECT_EQ(Color32(Color(-1, 2, 0.2f, 0.5f)), Color32(0, 255, 51, 128));
  EXPECT_EQ(static_cast<Color>(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(128, 50, 5, 128));
  EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
}

TEST(Color, HsvRoundTrip) {
  float h, s, v;
  Color::RGBToHSV(Color::red(), h, s, v);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(v, 1);
  // Hue is a fraction of a full turn, so a third of it, 120 degrees, is green.
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green());
  // With saturation 0 the hue has no effect and the value alone sets the grey level.
  EXPECT_EQ(Color::HSVToRGB(0, 0, 0.5f), Color::gray());
  for (const Color& c : {Color(0.2f, 0.4f, 0.9f), Color(0.9f, 0.1f, 0.5f), Color(0.3f, 0.8f, 0.1f)}) {
    Color::RGBToHSV(c, h, s, v);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), c) << c;
  }
  // Hues a script computed badly still give a colour in range (and no undefined conversion).
  for (float bad : {std::nanf(""), INFINITY, -1e30f}) {
    const Color c = Color::HSVToRGB(bad, 1, 1);
    // Comparisons with NaN are false, so a NaN channel fails this check as well as one out of
    // range.
    EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1) << bad;
  }
}

TEST(Color, GammaAndLinear) {
  EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f, 0.3f).linear().r, 0.214041f, 1e-5f);
  EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.3f).linear().a, 0.3f);
  // The red channel, 0.02, lies on the straight part of the sRGB curve, below 0.04045, and the
  // other two on the power part, so the round trip crosses both.
  Color c(0.02f, 0.5f, 0.9f, 1);
  EXPECT_EQ(c.linear().gamma(), c);
  EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

TEST(Rect, EdgesCentreAndSize) {
  Rect r(1, 2, 3, 4);
  EXPECT_EQ(r.xMin(), 1.0f);
  EXPECT_EQ(r.xMax(), 4.0f);
  EXPECT_EQ(r.yMin(), 2.0f);
  EXPECT_EQ(r.yMax(), 6.0f);
  EXPECT_EQ(r.center(), Vector2(2.5f, 4));
  EXPECT_EQ(r.size(), Vector2(3, 4));
  EXPECT_EQ(r.position(), Vector2(1, 2));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), r);
  EXPECT_EQ(Rect(Vector2(1, 2), Vector2(3, 4)), r);

  Rect moved = r;
  // Moving one edge leaves the opposite one in place: xMax stays 4, so the width grows from 3 to
  // 4. SetYMax likewise keeps yMin at 2 and makes the height 10 - 2 = 8.
  moved.SetXMin(0);
  EXPECT_EQ(moved, Rect(0, 2, 4, 4));
  moved.SetYMax(10);
  EXPECT_EQ(moved, Rect(0, 2, 4, 8));
  moved.SetCenter(Vector2(0, 0));
  // SetCenter keeps the size and moves the corner to 0 - 4/2 = -2 and 0 - 8/2 = -4.
  EXPECT_EQ(moved, Rect(-2, -4, 4, 8));
  EXPECT_EQ(r.ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

TEST(Rect, ContainsTakesTheMinEdgesButNotTheMaxEdges) {
  Rect r(1, 2, 3, 4);
  EXPECT_TRUE(r.Contains(Vector2(1, 2)));
  EXPECT_TRUE(r.Contains(Vector2(3.99f, 5.99f)));
  EXPECT_FALSE(r.Contains(Vector2(4, 3)));
  EXPECT_FALSE(r.Contains(Vector2(2, 6)));
  EXPECT_FALSE(r.Contains(Vector2(0.99f, 3)));
  // The z of a Vector3 plays no part.
  EXPECT_TRUE(r.Contains(Vector3(2, 3, 100)));

  // Covers the same area as r, x 1 to 4 and y 2 to 6, but from the opposite corner. Only the call
  // that passes true accepts such negative sizes.
  Rect inverted(4, 6, -3, -4);
  EXPECT_FALSE(inverted.Contains(Vector3(2, 3, 0)));
  EXPECT_TRUE(inverted.Contains(Vector3(2, 3, 0), true));
}

TEST(Rect, OverlapsNeedsSharedInterior) {
  Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
  EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));
  // Shares just the edge x = 10, which is not an overlap.
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(0, -5, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(20, 20, 1, 1)));
  // Spans 5 to 15 on both axes and so does cover part of r, but negative sizes count only when the
  // flag is passed.
  EXPECT_FALSE(r.Overlaps(Rect(15, 15, -10, -10)));
  EXPECT_TRUE(r.Overlaps(Rect(15, 15, -10, -10), true));
}

TEST(Rect, NormalizedCoordinates) {
  Rect r(10, 20, 100, 50);
  // 10 + 0.5 * 100 = 60 and 20 + 0.2 * 50 = 30; the next check runs the same mapping backwards.
  EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(0.5f, 0.2f)), Vector2(60, 30));
  EXPECT_EQ(Rect::PointToNormalized(r, Vector2(35, 45)), Vector2(0.25f, 0.5f));
  // Points outside are clamped: the raw results -1.1 and 19.6 become 0 and 1.
  EXPECT_EQ(Rect::PointToNormalized(r, Vector2(-100, 1000)), Vector2(0, 1));
}

TEST(RectInt, ContainsOverlapsAndClamp) {
  RectInt r(0, 0, 4, 3);
  EXPECT_TRUE(r.Contains(Vector2Int(0, 0)));
  EXPECT_TRUE(r.Contains(Vector2Int(3, 2)));
  EXPECT_FALSE(r.Contains(Vector2Int(4, 2)));
  EXPECT_TRUE(r.Overlaps(RectInt(3, 2, 5, 5)));
  EXPECT_FALSE(r.Overlaps(RectInt(4, 0, 5, 5)));
  // The edges are put in order whatever the sign of the size: x runs from 4 to 0, so xMin is 0,
  // and yMax is the starting 3.
  RectInt negative(4, 3, -4, -3);
  EXPECT_EQ(negative.xMin(), 0);
  EXPECT_EQ(negative.yMax(), 3);

  RectInt big(-2, 1, 10, 10);
  // Cuts x from -2..8 to 0..4 and y from 1..11 to 1..3, which leaves a size of 4 by 2.
  big.ClampToBounds(r);
  EXPECT_EQ(big, RectInt(0, 1, 4, 2));
  EXPECT_EQ(r.ToString(), "(x:0, y:0, width:4, height:3)");
}

}  // namespace
}  // namespace engine
