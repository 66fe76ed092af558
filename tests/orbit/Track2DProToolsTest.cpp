// The map form of the free and transfer track, drawing a 3D component's samples set by the test.
#include "orbit/Track2DProTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/lines/UILine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "orbit/OrbitTools.h"
#include "orbit/Track3DProTools.h"
#include "tests/support/Harness.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using vantaro::Track2DProTools;
using vantaro::Track3DProTools;

// `count` samples from `lon0` moving `step` degrees a sample, wrapped into [-180, 180).
std::vector<Vector2> Path(float lon0, float step, int count) {
  // Adding 540 is the 180 degree shift plus one spare turn, which keeps the operand of `fmod`
  // positive for western longitudes. For example, 180 becomes 720, then 0, then -180, so the upper
  // edge wraps to the lower one. The latitude stays at 10 throughout.
  std::vector<Vector2> out;
  for (int i = 0; i < count; ++i) {
    const float lon = std::fmod(lon0 + step * static_cast<float>(i) + 540.0f, 360.0f) - 180.0f;
    out.emplace_back(lon, 10.0f);
  }
  return out;
}

// The map track draws from the samples held by `pro`, which the fixture leaves paused so that
// nothing overwrites what a test puts there. The satellite image is placed from `sate`, whose
// position is independent of those samples.
class Track2DProToolsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  Track2DProToolsTest() {
    engine::RegisterUiComponents();
    engine::RegisterLineComponents();
    map = engine::GameObject::Create("map");
    // 2000 by 1000 makes half the width 180 degrees of longitude and half the height 90 degrees of
    // latitude, the factors used in the expected positions.
    map->AddComponent<engine::RectTransform>()->SetSizeDelta({2000, 1000});
    auto* spline = engine::GameObject::Create("spline");
    spline->AddComponent<engine::RectTransform>()->SetParent(map->transform(), false);
    templ = spline->AddComponent<engine::UILine>();
    spline->SetActive(false);
    auto* img = engine::GameObject::Create("satellite");
    img->AddComponent<engine::RectTransform>()->SetParent(map->transform(), false);
    image = img->AddComponent<engine::Image>();
    // Starts hidden, so that a visible image after `Init` proves that `Init` showed it.
    img->SetActive(false);
    track = map->AddComponent<Track2DProTools>();
    track->splineItem = templ;
    track->imgSatellite = image;
    auto* earth = engine::GameObject::Create("Earth");
    sate = engine::GameObject::Create("sate")->transform();
    sate->SetParent(earth->transform(), false);
    pro = earth->AddComponent<Track3DProTools>();  // stays paused: the test sets its samples
  }

  engine::Polyline& Line(size_t i) { return track->splines.at(i).get()->line(); }
  // Compares with exactly 0, since hidden segments have their alpha set to zero rather than faded.
  int Transparent(size_t i) {
    int n = 0;
    for (const auto& c : Line(i).colors()) n += c.a == 0.0f ? 1 : 0;
    return n;
  }

  engine::GameObject* map = nullptr;
  engine::UILine* templ = nullptr;
  engine::Image* image = nullptr;
  Track2DProTools* track = nullptr;
  engine::Transform* sate = nullptr;
  Track3DProTools* pro = nullptr;
};

TEST_F(Track2DProToolsTest, OneMeridianCrossingMakesTwoPiecesOnTwoLinesSizedToThem) {
  pro->type = 1;
  pro->points = Path(100, 1, 360);  // 100 ... 179, then -180 ... 99
  // Longitude 90 is half of 180 and latitude 45 half of 90, so the image belongs at half of 1000
  // and half of 500: (500, 250).
  sate->SetLocalPosition(Track3DProTools::Place({90, 45}));
  track->Init(pro, sate);
  EXPECT_EQ(track->mapWidth, 2000.0f);
  EXPECT_EQ(track->mapHeight, 1000.0f);
  EXPECT_TRUE(image->gameObject()->activeSelf());
  Step();
  ASSERT_EQ(track->points.size(), 2u);
  // 100 to 179 is 80 samples and -180 to 99 is 280, and each line is resized to the points of its
  // own piece.
  EXPECT_EQ(track->points[0].size(), 80u);
  EXPECT_EQ(track->points[1].size(), 280u);
  EXPECT_EQ(track->points[0][0], Vector2(100 * 1000.0f / 180, 10 * 500.0f / 90));
  ASSERT_EQ(track->splines.size(), 2u);
  EXPECT_EQ(Line(0).pointCount(), 80);
  EXPECT_EQ(Line(1).pointCount(), 280);
  EXPECT_EQ(Transparent(0) + Transparent(1), 0);
  EXPECT_FLOAT_EQ(Line(1).colors()[0].a, 0.8f);
  const Vector3 img = image->transform()->localPosition();
  EXPECT_NEAR(img.x, 500.0f, 0.1f);
  EXPECT_NEAR(img.y, 250.0f, 0.1f);

  // A shorter path afterwards: one piece; the second line is hidden, not destroyed.
  pro->points = Path(0, 1, 50);
  Step();
  ASSERT_EQ(track->splines.size(), 2u);
  EXPECT_EQ(Line(0).pointCount(), 50);
  EXPECT_FALSE(Line(1).active);
}

TEST_F(Track2DProToolsTest, AWestwardPathIsCutIntoSinglePointsAndDrawsNothing) {
  pro->type = 1;
  // Going west, each sample has a smaller longitude than the one before and starts a new piece.
  // Thirty samples give thirty pieces of one point, and a single point has no segment to draw.
  pro->points = Path(100, -1, 30);
  track->Init(pro, sate);
  Step();
  EXPECT_EQ(track->points.size(), 30u);
  for (size_t i = 0; i < track->splines.size(); ++i) EXPECT_EQ(Line(i).drawCount(), 0) << i;
}

TEST_F(Track2DProToolsTest, TransferHidesTheFirstHundredSegmentsAfterAHundredSecondsAcrossPieces) {
  pro->type = 2;
  // The fraction is dropped, so 100 segments are hidden. The first piece has 60 points and hence
  // 59 segments, which leaves 41 for the second; the break between pieces counts as no segment.
  pro->curTime = 100.7f;
  pro->points = Path(120, 1, 150);  // pieces of 60 and 90 positions
  track->Init(pro, sate);
  Step();
  ASSERT_EQ(track->splines.size(), 2u);
  EXPECT_EQ(Transparent(0), 59);
  EXPECT_EQ(Transparent(1), 41);
  // Segments 0 to 40 of the second line are the 41 hidden ones, so 41 is the first still visible.
  EXPECT_FLOAT_EQ(Line(1).colors()[40].a, 0.0f);
  EXPECT_FLOAT_EQ(Line(1).colors()[41].a, 0.8f);
}

TEST_F(Track2DProToolsTest, SetTimeRedrawsWithoutMovingTheImageAndClearHidesEverything) {
  pro->type = 1;
  pro->points = Path(0, 1, 20);
  sate->SetLocalPosition(Track3DProTools::Place({90, 45}));
  track->Init(pro, sate);
  track->SetIsPause(true);
  // A position that no sample would produce, so any update of the image shows up.
  image->transform()->SetLocalPosition({7, 8, 0});
  // Redraws even while paused. The lines come from the 20 samples in `pro`, not from the date
  // passed in.
  track->SetTime(engine::DateTime(2030, 1, 1, 0, 0, 0));
  ASSERT_EQ(track->splines.size(), 1u);
  EXPECT_GT(Line(0).drawCount(), 0);
  EXPECT_EQ(image->transform()->localPosition(), Vector3(7, 8, 0));
  Step();
  EXPECT_EQ(image->transform()->localPosition(), Vector3(7, 8, 0)) << "paused";
  track->SetIsPause(false);
  // Resuming moves the image back to longitude 90 within one step, replacing the marker position.
  Step();
  EXPECT_NEAR(image->transform()->localPosition().x, 500.0f, 0.1f);

  track->Clear();
  EXPECT_TRUE(track->isPause);
  EXPECT_FALSE(Line(0).active);
  EXPECT_FALSE(image->gameObject()->activeSelf());
  // A missing 3D track is refused with an exception, here on a component that has already been in
  // use.
  EXPECT_THROW(track->Init(nullptr, sate), std::invalid_argument);
}

}  // namespace
