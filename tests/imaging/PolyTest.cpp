/*
 * Checks the polygon fill and the mask image built on it. PolyTools is tested as plain geometry,
 * where a point on a left or bottom edge counts as inside and one on a right or top edge as
 * outside. PolyImage takes points in units where -1 to 1 spans the image, rewrites them in the
 * caller's vector as pixel positions and paints the covered pixels white in a texture that it
 * replaces on the next call and releases with itself.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "imaging/PolyImage.h"
#include "imaging/PolyTools.h"
#include "tests/imaging/ScriptRun.h"
#include "tests/support/Harness.h"
#include "tests/support/MemoryCap.h"

namespace {

using engine::Vector2;
using engine::Vector2Int;
using vantaro::PolyImage;
using vantaro::PolyTools;

TEST(PolyTools, TriangleFillsItsInteriorRowByRow) {
  // The fill starts one past the lowest row and column of the polygon's envelope, so (1, 0) and
  // (0, 1) are missing although they lie on the bottom and left edges. (2, 2) lies on the slanted
  // side x + y = 4 and is outside.
  const auto filled = PolyTools::FillPolygon({{0, 0}, {4, 0}, {0, 4}});
  const std::vector<Vector2Int> expected{{1, 1}, {2, 1}, {1, 2}};
  EXPECT_EQ(filled, expected);
}

TEST(PolyTools, FewerThanThreePointsFillNothing) {
  EXPECT_TRUE(PolyTools::FillPolygon({}).empty());
  EXPECT_TRUE(PolyTools::FillPolygon({{0, 0}, {9, 9}}).empty());
}

TEST(PolyTools, HalfOpenCrossingTest) {
  // Because the rule is half-open, two polygons that share an edge never both claim a point on it.
  const std::vector<Vector2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    Vector2 p;
    bool inside;
  } cases[] = {
      {{5, 5}, true},    {{0, 5}, true},     // left edge: inside
      {{10, 5}, false},  {{5, 10}, false},   // right edge and top: outside
      {{5, 0}, true},    {{-1, 5}, false},   // bottom edge inside; beyond the left
      {{5, 11}, false},  {{0, 0}, true},     // above; the lower-left corner
  };
  for (const Case& c : cases) EXPECT_EQ(PolyTools::IsInPolygon(c.p, square), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(PolyTools::IsInPolygon({0, 0}, {}));
}

TEST(PolyTools, EnvelopeAndItsEmptyError) {
  Vector2 lo, hi;
  // The first two arguments receive the result, lowest corner first. The corners need not be
  // points of the polygon: -2 and -1 come from different ones.
  PolyTools::PloygonEnvelope(lo, hi, {{3, -1}, {-2, 4}, {5, 2}});
  EXPECT_EQ(lo, Vector2(-2, -1));
  EXPECT_EQ(hi, Vector2(5, 4));
  EXPECT_THROW(PolyTools::PloygonEnvelope(lo, hi, {}), std::invalid_argument);
}

class PolyImageTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The size given here becomes the size of the mask texture, cut to whole pixels.
  PolyImage* Make(float w, float h) {
    auto* go = engine::GameObject::Create("mask");
    auto* ri = go->AddComponent<engine::RawImage>();
    ri->rectTransform()->SetSizeDelta(Vector2(w, h));
    auto* poly = go->AddComponent<PolyImage>();
    poly->image = ri;
    return poly;
  }
};

TEST_F(PolyImageTest, FullSquareMasksPixelsOneToNinetyNine) {
  PolyImage* poly = Make(100, 100);
  std::vector<Vector2> points{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  poly->SetTex(points);
  // SetTex has rewritten the points in place: a coordinate p becomes (p + 1) / 2 * size, so -1
  // turns into 0 and 1 into 100.
  EXPECT_EQ(points[0], Vector2(0, 0));
  EXPECT_EQ(points[2], Vector2(100, 100));
  engine::Texture2D* tex = poly->texture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(poly->image->texture.get(), tex);
  EXPECT_EQ(tex->width(), 100);
  EXPECT_EQ(tex->mipmap(), false);
  EXPECT_EQ(tex->wrapMode(), engine::TextureWrapMode::Clamp);
  EXPECT_EQ(tex->filterMode(), engine::FilterMode::Bilinear);
  int white = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Row 0 and column 0 stay empty because the fill starts one past the envelope's lowest
      // position, here 0. That leaves 99 x 99 white pixels.
      const bool inside = x >= 1 && y >= 1;
      const engine::Color32 c = tex->Texel32(x, y);
      ASSERT_EQ(c.a, inside ? 255 : 0) << x << "," << y;
      ASSERT_EQ(c.r, inside ? 255 : 0) << x << "," << y;
      white += inside;
    }
  }
  EXPECT_EQ(white, 99 * 99);
}

TEST_F(PolyImageTest, PositionsBeyondTheTextureAreDroppedAndOldMasksReleased) {
  PolyImage* poly = Make(10.5f, 10);  // fractional width: the texture is 10 wide
  // On the height of 10 these points become -10 and 20, so the polygon reaches past the texture on
  // all sides and positions outside it must not be written.
  std::vector<Vector2> big{{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
  poly->SetTex(big);
  engine::Texture2D* first = poly->texture();
  EXPECT_EQ(first->width(), 10);
  EXPECT_EQ(first->Texel32(9, 9).a, 255);
  // Two points enclose nothing, yet SetTex still makes a new texture, fully transparent, in place
  // of the old mask.
  std::vector<Vector2> two{{0, 0}, {1, 1}};
  poly->SetTex(two);
  engine::Texture2D* second = poly->texture();
  EXPECT_NE(second, first);
  for (const engine::Color32& c : second->GetPixels32()) ASSERT_EQ(c.a, 0);
  engine::Ref<engine::Texture2D> old = first;
  Step();
  EXPECT_FALSE(old) << "the previous mask is released";
  engine::Ref<engine::Texture2D> last = second;
  engine::Object::Destroy(poly->gameObject());
  Step();
  EXPECT_FALSE(last) << "the mask goes with the image";
}

TEST_F(PolyImageTest, APolygonFarBeyondTheImageCostsOnlyTheImage) {
  // A square of half-side 100 on a 100 x 100 image: its bounding box holds 10^8 positions, the
  // texture 10^4. Within 64 MB only a scan of the texture's own pixels gets through.
  PolyImage* poly = Make(100, 100);
  const bool ok = testsupport::RunWithMemoryCap(64u << 20, [poly] {
    std::vector<Vector2> points{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    poly->SetTex(points);
    // (-100 + 1) / 2 * 100 = -4950, and the opposite corner is 5050, which makes the envelope
    // 10000 positions wide and high.
    if (points[0] != Vector2(-4950, -4950)) return false;
    for (const engine::Color32& c : poly->texture()->GetPixels32())
      if (c.a != 255) return false;  // every pixel lies inside, row 0 and column 0 too
    return true;
  });
  EXPECT_TRUE(ok);

  // Partly outside: the same pixels as the full scan, clipped.
  std::vector<Vector2> tri{{-3, -3}, {0.5f, -3}, {-3, 0.5f}};
  poly->SetTex(tri);
  std::vector<bool> expected(100 * 100, false);
  // SetTex has already turned tri into pixel positions, so the full fill works on the same
  // polygon. Its positions are clipped to the texture here and stored at x + 100 * y, the order in
  // which GetPixels32 returns them.
  for (const Vector2Int& q : PolyTools::FillPolygon(tri))
    if (q.x >= 0 && q.y >= 0 && q.x < 100 && q.y < 100) expected[static_cast<size_t>(q.x + 100 * q.y)] = true;
  const std::vector<engine::Color32> pixels = poly->texture()->GetPixels32();
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i].a == 255, expected[i]) << i;
}

TEST(PolyTools, HugeCoordinatesEndAndStayInRange) {
  // Beyond 2^53 a floating counter would not advance; beyond 2^31 no position can hold the value.
  EXPECT_TRUE(PolyTools::FillPolygon({{1e20f, 1e20f}, {1e20f, 1e20f}, {1e20f, 1e20f}}).empty());
  // The triangle covers the whole 4 x 4 window, so all 16 positions come back, row 0 and column 0
  // included, since the envelope starts far below them.
  EXPECT_TRUE(PolyTools::FillPolygonWithin({{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}}, 4, 4).size() == 16);
}

TEST_F(PolyImageTest, ScriptMembers) {
  script::State state;
  imagingtest::OpenImaging(state);
  imagingtest::RunFile(state, "imaging_poly.lua");
}

}  // namespace
