/*
 * Checks how an orbit becomes a ground track on a flat map. Init takes the element lines and a
 * time offset, samples positions from that instant on, cuts them into pieces where the track
 * crosses the date line, and DrawSplite draws the pieces with lines copied from a hidden template.
 * After that, frames refresh the track about once a second until it is paused or cleared. The
 * fixture pins the UTC clock, which is process-wide, so results are repeatable and the pin has to
 * be removed after each test. The last test loads the track components through the scene loader
 * instead of creating them in code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/lines/UILine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/scene/SceneFile.h"
#include "orbit/OrbitTools.h"
#include "orbit/OrbitViewComponents.h"
#include "orbit/Propagation.h"
#include "orbit/Track2DProTools.h"
#include "orbit/Track2DTools.h"
#include "orbit/Track3DProTools.h"
#include "orbit/Track3DTools.h"
#include "sgp4/Tle.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tests/orbit/TrackFixtures.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::Vector2;
using vantaro::Track2DTools;
using namespace trackfixtures;

// Geostationary (epoch 2004-02-08 16:20 UTC): its ground track stays near one longitude.
constexpr const char* kGeo1 = "1 25954U 99060A   04039.68057285 -.00000108  00000-0  00000-0 0  6847";
constexpr const char* kGeo2 = "2 25954   0.0004 243.8136 0001765  15.5294  22.7134  1.00271289 15615";

// Sets up a 2000 x 1000 map with an inactive template line and a satellite image as its children.
// Positions on the map are measured from its centre, so the edges lie at x = -1000 and 1000.
class Track2D : public ::testing::Test {
 protected:
  Track2D() {
    engine::RegisterUiComponents();
    engine::RegisterLineComponents();
    // A static value that outlives a test, so it is put to zero here; a leftover difference would
    // move the instants that the tests compare.
    vantaro::Tools::timeDiff = 0;
    SetNow(DateTime(2006, 6, 26, 12, 0, 0, DateTimeKind::Utc));
    map = engine::GameObject::Create("map");
    map->AddComponent<engine::RectTransform>()->SetSizeDelta({2000, 1000});
    auto* spline = engine::GameObject::Create("spline");
    spline->AddComponent<engine::RectTransform>()->SetParent(map->transform(), false);
    templ = spline->AddComponent<engine::UILine>();
    templ->lineWidth = 3;
    // The template stays hidden and serves as a source for copies; the copies drawn on the map are
    // expected to be active.
    spline->SetActive(false);
    auto* img = engine::GameObject::Create("satellite");
    img->AddComponent<engine::RectTransform>()->SetParent(map->transform(), false);
    image = img->AddComponent<engine::Image>();
    track = map->AddComponent<Track2DTools>();
    track->splineItem = templ;
    track->imgSatellite = image;
  }
  // The source is static, so without this the pinned time would carry over into later tests of the
  // same process.
  ~Track2D() override { DateTime::SetUtcNowSource({}); }

  static void SetNow(DateTime utc) {
    // The time is captured by value, since the lambda is kept and called after SetNow has
    // returned.
    DateTime::SetUtcNowSource([utc] { return utc; });
  }
  Vector2 ImagePos() const {
    const auto p = image->transform()->localPosition();
    return {p.x, p.y};
  }
  engine::Polyline& Line(size_t i) { return track->splines.at(i).get()->line(); }

  // Members are built before the constructor body runs and destroyed after the destructor body, so
  // the zone and the harness are in place for as long as the objects are being set up.
  ScopedTimeZone zone{"UTC"};
  testsupport::Harness h;
  engine::GameObject* map = nullptr;
  engine::UILine* templ = nullptr;
  engine::Image* image = nullptr;
  Track2DTools* track = nullptr;
};

TEST(Track2DCut, CrossingTheDateLineRunsBothPiecesPastTheEdges) {
  // A map 360 wide: map x is the longitude.
  const auto pieces = Track2DTools::CutAtDateLine({{178, 0}, {179, 1}, {-179, 2}, {-178, 3}}, 360);
  ASSERT_EQ(pieces.size(), 2u);
  // From 179 to -179 is a jump of 358, more than half of 360, so it counts as a crossing. The
  // first piece ends at -179 + 360 = 181 and the second begins at 179 - 360 = -181, so both are
  // drawn right through the edge without a gap.
  EXPECT_EQ(pieces[0], (std::vector<Vector2>{{178, 0}, {179, 1}, {181, 2}}));
  EXPECT_EQ(pieces[1], (std::vector<Vector2>{{-181, 1}, {-179, 2}, {-178, 3}}));
  // Westward the other way round; a jump of less than half the map is no crossing.
  const auto west = Track2DTools::CutAtDateLine({{-179, 0}, {179, 1}, {10, 2}}, 360);
  ASSERT_EQ(west.size(), 2u);
  EXPECT_EQ(west[0].back(), Vector2(-181, 1));
  // Here the shifts swap signs: 179 - 360 = -181 ends the first piece and -179 + 360 = 181 begins
  // the second. The step from 179 to 10 is 169, under 180, so it stays in one piece.
  EXPECT_EQ(west[1], (std::vector<Vector2>{{181, 0}, {179, 1}, {10, 2}}));
  // A first sample at the centre starts no cut; no samples leave one empty piece.
  EXPECT_EQ(Track2DTools::CutAtDateLine({{0, 0}, {179, 0}}, 360).size(), 1u);
  EXPECT_EQ(Track2DTools::CutAtDateLine({}, 360), (std::vector<std::vector<Vector2>>{{}}));
}

TEST_F(Track2D, GroundTrackOf110SamplesAroundTheInstant) {
  EXPECT_EQ(track->pointNum, 110);
  EXPECT_EQ(track->mapWidth, 2000.0f);
  EXPECT_EQ(track->mapHeight, 1000.0f);
  // Hidden first, so that the next check proves Init itself shows the image.
  image->gameObject()->SetActive(false);
  track->Init(kIssName, kIss1, kIss2, 0);
  EXPECT_TRUE(image->gameObject()->activeSelf());
  // 86164 / 15.73823839 is about 5474.8 s for a revolution, and a hundredth of it is about 54.75
  // s. With 110 samples the track covers 109 steps, a little more than one revolution.
  EXPECT_FLOAT_EQ(track->step, static_cast<float>(86164.0 / 15.73823839) / 100.0f);

  // Samples: 110 in all, plus two mirrored points for each cut.
  size_t total = 0;
  for (const auto& piece : track->points) total += piece.size();
  ASSERT_GE(track->points.size(), 2u);  // 1.1 orbits always cross the date line
  // Each cut adds one point to the end of a piece and one to the start of the next, so two pieces
  // hold 112 points.
  EXPECT_EQ(total, 110u + 2 * (track->points.size() - 1));
  // Every cut leaves the map at its edges, and the satellite image lies on the track (sample 0).
  for (size_t i = 0; i + 1 < track->points.size(); ++i) {
    EXPECT_GT(std::fabs(track->points[i].back().x), 1000.0f);
    EXPECT_GT(std::fabs(track->points[i + 1].front().x), 1000.0f);
  }
  // The comparison is exact, so the image position has to come out of the same calculation as the
  // sample, down to the last bit.
  bool onTrack = false;
  for (const auto& piece : track->points)
    for (const Vector2& p : piece) onTrack = onTrack || p == ImagePos();
  EXPECT_TRUE(onTrack);
  // Repeats the calculation by hand: propagate to dt, swap y and z, narrow to float, then go
  // through longitude and latitude to map coordinates.
  const auto s = vantaro::PositionAt(*track->orbit, track->dt).position;
  const Vector2 expected = vantaro::OrbitTools::GetPosFromLatAndLong(
      vantaro::OrbitTools::GetLonLat({static_cast<float>(s.x), static_cast<float>(s.z), static_cast<float>(s.y)}, track->dt),
      2000, 1000);
  EXPECT_EQ(ImagePos(), expected);

  // One line per piece, copied from the template, not hit by the pointer, splined over 110 segments.
  ASSERT_EQ(track->splines.size(), track->points.size());
  for (size_t i = 0; i < track->splines.size(); ++i) {
    engine::UILine* line = track->splines[i].get();
    EXPECT_NE(line, templ);
    EXPECT_FALSE(line->raycastTarget);
    EXPECT_TRUE(line->gameObject()->activeSelf());
    EXPECT_EQ(line->transform()->parent(), map->transform());
    // 110 segments need 111 points. The spline keeps the ends of its piece, so the overshoot past
    // the map's edge is kept too.
    EXPECT_EQ(line->line().pointCount(), 111);
    EXPECT_EQ(line->line().lineWidth, 3.0f);
    EXPECT_EQ(line->line().points2D().front(), track->points[i].front());
    EXPECT_EQ(line->line().points2D().back(), track->points[i].back());
    EXPECT_EQ(line->CanvasSegments().size(), 110u);
  }
}

TEST_F(Track2D, TrackThatNeverReachesTheDateLineIsOnePiece) {
  // A time shortly after the elements' epoch of 16:20. At about one revolution a day the satellite
  // keeps pace with the Earth's rotation, so the samples stay close together on the map.
  SetNow(DateTime(2004, 2, 8, 18, 0, 0, DateTimeKind::Utc));
  track->Init("GEO", kGeo1, kGeo2, 0);
  ASSERT_EQ(track->points.size(), 1u);
  EXPECT_EQ(track->points[0].size(), 110u);
  EXPECT_EQ(track->splines.size(), 1u);
}

TEST_F(Track2D, LinesAreMadeOnDemandOnlyHiddenAndOnePointPiecesKeepTheirLine) {
  track->Init(kIssName, kIss1, kIss2, 0);
  // Hand-written pieces replace the sampled ones. DrawSplite works from points as it finds them,
  // so line handling can be tested without propagation.
  track->points = {{{0, 0}, {10, 10}}, {{20, 0}, {30, 10}}, {{40, 0}, {50, 10}}};
  track->DrawSplite();
  ASSERT_EQ(track->splines.size(), 3u);
  const auto kept = Line(1).DrawnSegments();

  track->points = {{{0, 0}, {5, 5}, {10, 0}}, {{99, 99}}};
  track->DrawSplite();
  EXPECT_EQ(track->splines.size(), 3u);  // never destroyed
  EXPECT_TRUE(Line(0).active);
  // With 110 segments over three points, index 55 is the halfway point and falls exactly on the
  // middle one.
  EXPECT_EQ(Line(0).points2D()[55], Vector2(5, 5));
  EXPECT_TRUE(Line(1).active);
  EXPECT_EQ(Line(1).DrawnSegments().front().start, kept.front().start);  // one point: left as it was
  // There are two pieces now, so the third line has nothing to show and is switched off but kept
  // for reuse.
  EXPECT_FALSE(Line(2).active);

  // A hidden line stays hidden under a one-point piece, and comes back for a real one.
  track->points = {{{1, 1}, {2, 2}}, {{3, 3}}, {{4, 4}}};
  track->DrawSplite();
  EXPECT_FALSE(Line(2).active);
  track->points = {{{1, 1}, {2, 2}}, {{3, 3}}, {{4, 4}, {6, 6}}};
  track->DrawSplite();
  EXPECT_TRUE(Line(2).active);
}

TEST_F(Track2D, ClearHidesUntilInitShowsTheImageAgain) {
  track->Init(kIssName, kIss1, kIss2, 0);
  track->Clear();
  EXPECT_TRUE(track->isPause);
  EXPECT_FALSE(image->gameObject()->activeSelf());
  for (size_t i = 0; i < track->splines.size(); ++i) EXPECT_FALSE(Line(i).active);
  // SetTime redraws the track even after Clear, but leaves the image hidden; Init is what brings
  // it back.
  track->SetTime(DateTime(2006, 6, 26, 13, 0, 0, DateTimeKind::Utc));
  EXPECT_TRUE(Line(0).active);
  EXPECT_FALSE(image->gameObject()->activeSelf());
  track->Init(kIssName, kIss1, kIss2, 0);
  EXPECT_TRUE(image->gameObject()->activeSelf());
}

TEST_F(Track2D, RefreshesOnceASecondUnlessPaused) {
  h.Step();
  EXPECT_EQ(track->propagations(), 0);
  track->Init(kIssName, kIss1, kIss2, 3600);
  EXPECT_EQ(track->dt, DateTime(2006, 6, 26, 13, 0, 0, DateTimeKind::Utc));
  const int64_t perDraw = track->propagations();
  // 110 samples plus one more propagation for the satellite image. This makes the counter a
  // measure of how many redraws have happened.
  EXPECT_EQ(perDraw, 111);
  SetNow(DateTime(2006, 6, 26, 12, 0, 5, DateTimeKind::Utc));
  // The first frame after Init refreshes at once, although just 0.1 s has passed. The next three
  // frames add 0.9 s, short of a second, and the 0.2 s after them goes past it.
  h.Step(0.1);
  EXPECT_EQ(track->propagations(), 2 * perDraw);
  EXPECT_EQ(track->dt, DateTime(2006, 6, 26, 13, 0, 5, DateTimeKind::Utc));
  h.RunFrames(3, 0.3);
  EXPECT_EQ(track->propagations(), 2 * perDraw);
  h.Step(0.2);
  EXPECT_EQ(track->propagations(), 3 * perDraw);
  track->SetIsPause(true);
  h.RunFrames(5, 0.3);
  EXPECT_EQ(track->propagations(), 3 * perDraw);
  track->SetIsPause(false);
  // Resuming redraws inside SetIsPause, with no frame in between.
  EXPECT_EQ(track->propagations(), 4 * perDraw);
}

TEST_F(Track2D, FailuresReachTheCallerAndKeepThePreviousState) {
  track->Init(kIssName, kIss1, kIss2, 0);
  const auto points = track->points;
  const DateTime shown = track->dt;
  EXPECT_THROW(track->Init("BAD", "1 garbage", "2 garbage", 0), sgp4::TleError);
  // The bad lines are rejected while being parsed, before the current orbit or its points are
  // replaced.
  EXPECT_EQ(track->points, points);
  EXPECT_EQ(track->orbit->elements().name, kIssName);

  // No template to copy lines from: refused before anything changes.
  auto* bare = engine::GameObject::Create("bare")->AddComponent<Track2DTools>();
  EXPECT_THROW(bare->Init(kIssName, kIss1, kIss2, 0), std::logic_error);
  EXPECT_FALSE(bare->orbit.has_value());
  EXPECT_TRUE(bare->isPause);

  SetNow(DateTime(2005, 11, 29, 0, 40, 0, DateTimeKind::Utc));
  // These elements parse, so the failure comes later, during sampling. Orbit, time and points must
  // therefore be replaced only after the whole track has been computed; otherwise the new orbit
  // would be left beside the old points.
  EXPECT_THROW(track->Init("DECAY", kDecay1, kDecay2, 0), sgp4::PropagationError);  // its track runs past the decay
  EXPECT_EQ(track->dt, shown);
  EXPECT_EQ(track->orbit->elements().name, kIssName);
  EXPECT_EQ(track->points, points);
}

}  // namespace

// The scene loader knows every track type by name before any script environment exists.
TEST(TrackComponents, ASceneWithEveryTrackLoadsBeforeAnyScriptRuns) {
  testsupport::Harness h;
  vantaro::RegisterOrbitViewComponents();
  engine::GameObject* go = engine::InstantiateFromJson(
      R"({"name": "Tracks", "components": [{"type": "Track2DTools"}, {"type": "Track3DTools"},
          {"type": "Track2DProTools"}, {"type": "Track3DProTools"}]})");
  ASSERT_NE(go, nullptr);
  EXPECT_NE(go->GetComponent<vantaro::Track2DTools>(), nullptr);
  EXPECT_NE(go->GetComponent<vantaro::Track3DTools>(), nullptr);
  EXPECT_NE(go->GetComponent<vantaro::Track2DProTools>(), nullptr);
  EXPECT_NE(go->GetComponent<vantaro::Track3DProTools>(), nullptr);
  // An unregistered name would leave this message in the log, so the check covers the loader's own
  // view as well as the component lookups above.
  EXPECT_FALSE(h.log().Contains("unknown component type"));
}
