/*
 * Checks the tile mosaic: the conversion of a longitude and latitude to a tile, the nine cells
 * around it, the cache on disk and the choice of tile server. The fixture runs a local server
 * whose tiles carry their column and row in their colour, so a test can load a point and read back
 * which tile a cell shows. Downloads take several frames, so Load steps frames until the
 * completion callback has run, and cells, files and request counts are read after that. The server
 * address is static state, set before each test and reset after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RawImage.h"
#include "imaging/PicDowner.h"
#include "tests/imaging/ScriptRun.h"
#include "tests/imaging/TileServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

namespace {

using engine::Vector2;
using vantaro::PicDowner;

TEST(PicDowner, Wgs84ToTile) {
  // At level 6 the grid is 64 x 64. Longitude 116.4 gives (116.4 + 180) / 360 * 64 = 52.69, cut to
  // column 52. Longitude 180 gives 64, one past the last column, because columns are wrapped later
  // by the mosaic, while rows are already held within 0 to 63 here.
  struct Case {
    float lon, lat;
    Vector2 tile;
  } cases[] = {
      {0, 0, {32, 32}},          {-180, 0, {0, 32}},       {180, 0, {64, 32}},
      {179.9f, 0, {63, 32}},     {0, 85.0f, {32, 0}},      {0, -85.0f, {32, 63}},
      {116.4f, 39.9f, {52, 24}},
      // At the clamp limit the single-precision formula lands one row beyond the grid: kept on it.
      {0, 85.05113f, {32, 0}},   {0, -85.05113f, {32, 63}},  {0, 89, {32, 0}},
      {0, -89, {32, 63}},
  };
  for (const Case& c : cases) {
    const Vector2 t = PicDowner::wgs84_to_tile(c.lon, c.lat, 6);
    EXPECT_EQ(t.x, c.tile.x) << c.lon << "," << c.lat;
    EXPECT_EQ(t.y, c.tile.y) << c.lon << "," << c.lat;
  }
  // Latitudes past the limit give the same tile as the limit itself, even beyond the pole at -100.
  EXPECT_EQ(PicDowner::wgs84_to_tile(0, 90, 6), PicDowner::wgs84_to_tile(0, 85.05113f, 6));
  EXPECT_EQ(PicDowner::wgs84_to_tile(0, -100, 6), PicDowner::wgs84_to_tile(0, -85.05113f, 6));
  for (int level : {0, 1, 12, 24}) {
    // Level 0 has a single tile, so its last row is also row 0. At level 24 the last row is
    // 16777215, which a float still holds exactly.
    const float last = static_cast<float>((1 << level) - 1);
    EXPECT_EQ(PicDowner::wgs84_to_tile(10, 90, level).y, 0) << level;
    EXPECT_EQ(PicDowner::wgs84_to_tile(10, -90, level).y, last) << level;
  }
  // 24 is the highest level accepted and 0 the lowest, so these two lie just outside the range.
  EXPECT_THROW(PicDowner::wgs84_to_tile(0, 0, 25), std::invalid_argument);
  EXPECT_THROW(PicDowner::wgs84_to_tile(0, 0, -1), std::invalid_argument);
  // NaN compares false with everything, so clamping to a range would let it through; it needs a
  // check of its own.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_THROW(PicDowner::wgs84_to_tile(bad, 0, 6), std::invalid_argument) << bad;
    EXPECT_THROW(PicDowner::wgs84_to_tile(0, bad, 6), std::invalid_argument) << bad;
  }
}

// The server member is constructed before the constructor body asks for its address, and it is
// still alive when the destructor body resets the static setting.
class PicDownerTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  PicDownerTest() {
    PicDowner::SetTileServer(server.Base());
    auto* go = engine::GameObject::Create("map");
    downer = go->AddComponent<PicDowner>();
    // Red differs from the white tint of a cell that shows a tile, so a failed cell can be told
    // from a loaded one.
    downer->defultColor = engine::Color(1, 0, 0, 1);
    // Nine cells in the order of the mosaic, row by row from the north-west: 4 is the centre, 1
    // lies north of it, 3 west, 5 east and 7 south.
    for (int i = 0; i < 9; ++i) {
      auto* cell = engine::GameObject::Create("cell" + std::to_string(i));
      downer->images.emplace_back(cell->AddComponent<engine::RawImage>());
    }
  }
  ~PicDownerTest() override { PicDowner::ResetTileServer(); }

  // Loads around (lon, lat) and waits for allDown (call it in ASSERT_NO_FATAL_FAILURE).
  void Load(float lon, float lat) {
    bool done = false;
    downer->SetLonLat(lon, lat, [&done] { done = true; });
    // A fatal assertion leaves this helper but not the test that called it, which is why the
    // caller has to wrap the call.
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return done; }));
  }
  // The tile (column, row) a cell shows, read back from its colour.
  std::pair<int, int> Shown(int index) {
    auto* tex = dynamic_cast<engine::Texture2D*>(downer->images[static_cast<size_t>(index)]->texture.get());
    // No tile has negative numbers, so this pair fails a comparison with any expected tile.
    if (tex == nullptr) return {-1, -1};
    const engine::Color c = tex->GetPixel(4, 4);
    // The tile's colour holds four times its column and row, and the rounding absorbs the small
    // losses of JPEG. Column 32 is stored as 128; decoded as 127 it gives 31.75, which still
    // rounds to 32.
    return {static_cast<int>(std::lround(c.r * 255 / 4)), static_cast<int>(std::lround(c.g * 255 / 4))};
  }
  // Mirrors the path under which PicDowner stores a tile, so that tests can inspect the cache or
  // plant a file in it.
  std::string Cached(int column, int row) {
    return engine::Paths::persistent() + "/mappic/" + std::to_string(column) + "X" + std::to_string(row) + ".jpg";
  }

  imagingtest::TileServer server;
  PicDowner* downer = nullptr;
};

TEST_F(PicDownerTest, MosaicOrderAroundTheCentreAndCache) {
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  // The centre (32, 32) sits at index 4; rows grow southwards, so the northern row 31 comes first.
  const std::pair<int, int> expected[9] = {{31, 31}, {32, 31}, {33, 31}, {31, 32}, {32, 32},
                                           {33, 32}, {31, 33}, {32, 33}, {33, 33}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(Shown(i), expected[i]) << i;
    auto* tex = downer->images[static_cast<size_t>(i)]->texture.get();
    ASSERT_NE(tex, nullptr) << "cell " << i << " shows no tile";
    EXPECT_EQ(tex->filterMode(), engine::FilterMode::Point);
    EXPECT_EQ(tex->wrapMode(), engine::TextureWrapMode::Clamp);
  }
  // The cached file has the size of the JPEG that was served, so the tile is stored as received
  // and not encoded again.
  EXPECT_EQ(engine::fs::ReadBytes(Cached(32, 32)).value().size(), imagingtest::TileJpeg(32, 32).size());
  EXPECT_EQ(server.TotalRequests(), 9);

  // Everything cached: allDown runs inside the call, and nothing is asked for again.
  bool done = false;
  downer->SetLonLat(0, 0, [&done] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(server.TotalRequests(), 9);
}

TEST_F(PicDownerTest, ColumnsAndRowsWrap) {
  struct Case {
    float lon, lat;
    int cell;
    std::pair<int, int> tile;
  } cases[] = {
      {-179.9f, 0, 3, {63, 32}},  // column 0: its west neighbour is column 63
      {179.9f, 0, 5, {0, 32}},    // column 63: its east neighbour is column 0
      {180, 0, 4, {0, 32}},       // column 64 wraps to 0 ...
      {180, 0, 5, {0, 32}},       // ... and so does its east neighbour 65
      {0, 85.0f, 1, {32, 63}},    // row 0: row 63 above it
      {0, -85.0f, 7, {32, 0}},    // row 63: row 0 below it
      {0, 89, 4, {32, 0}},        // beyond the limit the centre is still the northern row ...
      {0, 89, 7, {32, 1}},        // ... with its southern neighbour below it
      {0, -89, 4, {32, 63}},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Load(c.lon, c.lat));
    EXPECT_EQ(Shown(c.cell), c.tile) << c.lon << "," << c.lat;
  }
}

TEST_F(PicDownerTest, FarOffLongitudesWrapAndNonFiniteOnesAreRefused) {
  // Columns far beyond the grid wrap to its edge like 64 and 65 do, however far off they lie.
  ASSERT_NO_FATAL_FAILURE(Load(1e30f, 0));
  EXPECT_EQ(Shown(4), std::make_pair(0, 32));
  ASSERT_NO_FATAL_FAILURE(Load(-1e30f, 0));
  EXPECT_EQ(Shown(4), std::make_pair(63, 32));
  // The loads above have already asked for tiles, so the check at the end compares with this count
  // and not with zero.
  const int asked = server.TotalRequests();
  for (auto [lon, lat] : {std::pair{NAN, 0.0f}, {0.0f, NAN}, {INFINITY, 0.0f}, {0.0f, -INFINITY}}) {
    bool called = false;
    try {
      downer->SetLonLat(lon, lat, [&called] { called = true; });
      ADD_FAILURE() << lon << "," << lat << " was taken";
    } catch (const std::invalid_argument& e) {
      // The prefix names the call the user made, not the conversion underneath it.
      EXPECT_NE(std::string(e.what()).find("SetLonLat: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("is not a finite number"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(called);
  }
  EXPECT_EQ(server.TotalRequests(), asked) << "a refused point starts no download";
}

TEST_F(PicDownerTest, FailuresShowTheDefaultColourAndAreNotCached) {
  // Around the centre (32, 32), tile (31, 31) belongs to cell 0 and (33, 33) to cell 8.
  server.SetStatus(31, 31, 404);
  server.SetStatus(33, 33, 500);
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  EXPECT_EQ(downer->images[0]->color, downer->defultColor);
  EXPECT_EQ(downer->images[8]->color, downer->defultColor);
  EXPECT_EQ(downer->images[4]->color, engine::Color::white());
  EXPECT_FALSE(engine::fs::Exists(Cached(31, 31)));
  EXPECT_FALSE(engine::fs::Exists(Cached(33, 33)));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "失败"));
  EXPECT_FALSE(log().Contains("404")) << "a missing tile is silent";

  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  // Two loads, two requests for the missing tile, but one for the centre tile, which the second
  // load took from the cache.
  EXPECT_EQ(server.Requests(31, 31), 2) << "a 404 is asked for again";
  EXPECT_EQ(server.Requests(32, 32), 1);
}

TEST_F(PicDownerTest, UndecodableCachedTileIsFetchedAgain) {
  PicDowner::Init("");
  // The file starts with the two bytes that open a JPEG and then breaks off, so neither its
  // existence nor its first bytes give it away; it is the decoding that fails.
  engine::fs::WriteText(Cached(32, 32), "\xff\xd8 truncated");
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  EXPECT_EQ(server.Requests(32, 32), 1);
  EXPECT_EQ(Shown(4), std::make_pair(32, 32));
  // The fetched tile has replaced the broken file in the cache.
  EXPECT_EQ(engine::fs::ReadBytes(Cached(32, 32)).value().size(), imagingtest::TileJpeg(32, 32).size());
}

TEST_F(PicDownerTest, UnreachableServerLogsAndStillCompletes) {
  PicDowner::SetTileServer("http://127.0.0.1:1");
  // Load ends only when the completion callback runs, so this also shows that failed tiles count
  // towards completion.
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(downer->images[static_cast<size_t>(i)]->color, downer->defultColor);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "失败"));
}

TEST_F(PicDownerTest, TheBuildSettingNamesTheTileServer) {
  // Drops the address set by the fixture, which would otherwise keep the build's setting from
  // being used.
  PicDowner::ResetTileServer();
  // The address is written with a trailing slash, which has to be gone before kTilePath is
  // appended, as the check of baseUrl shows.
  engine::fs::WriteText(engine::Paths::packaged() + "/BuildSettings.json",
                        "{\"tileServer\": \"" + server.Base() + "/\"}");
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  EXPECT_EQ(server.TotalRequests(), 9);
  EXPECT_EQ(PicDowner::baseUrl(), server.Base() + PicDowner::kTilePath);

  // The program's fallback (its in-process server) never overrides what the build names.
  PicDowner::SetFallbackTileServer("http://127.0.0.1:1");
  // Makes the choice again now that a fallback exists; the build's address must still win.
  PicDowner::Init("");
  EXPECT_EQ(PicDowner::baseUrl(), server.Base() + PicDowner::kTilePath);
}

TEST_F(PicDownerTest, TheFallbackServesWhenTheBuildNamesNoTileServer) {
  PicDowner::ResetTileServer();
  PicDowner::Init("");
  EXPECT_EQ(PicDowner::baseUrl(), std::string(PicDowner::kDefaultTileServer) + PicDowner::kTilePath);
  // The fallback is set after Init has already settled on the default, and the next load must
  // still use it.
  PicDowner::SetFallbackTileServer(server.Base());
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  EXPECT_EQ(server.TotalRequests(), 9);
  EXPECT_EQ(Shown(4), std::make_pair(32, 32));
}

// A tile server that is no text is an error of the build's file, logged once however often the
// mosaic loads; the fallback serves.
TEST_F(PicDownerTest, ABrokenTileServerSettingIsReportedOnceAndTheFallbackServes) {
  PicDowner::ResetTileServer();
  PicDowner::SetFallbackTileServer(server.Base());
  engine::fs::WriteText(engine::Paths::packaged() + "/BuildSettings.json", R"({"tileServer": 8086})");
  ASSERT_NO_FATAL_FAILURE(Load(0, 0));
  // Longitude -120 lies at column 10, so its columns 9 to 11 share nothing with 31 to 33. None of
  // the nine tiles comes from the cache, and the total is 9 + 9 = 18.
  ASSERT_NO_FATAL_FAILURE(Load(-120, -40));
  EXPECT_EQ(PicDowner::baseUrl(), server.Base() + PicDowner::kTilePath);
  EXPECT_EQ(server.TotalRequests(), 18);
  // One error over two loads also means that no download failed.
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "BuildSettings: " + engine::Paths::packaged() +
                                                          "/BuildSettings.json: tileServer: expected a string"));
}

TEST_F(PicDownerTest, ScriptMembers) {
  script::State state;
  imagingtest::OpenImaging(state);
  // The helpers capture the fixture, which outlives the script state because the state is a local
  // of the test body. WaitFor steps frames from inside the script, so downloads go on while the
  // script waits.
  script::Class<PicDownerTest>(state, "TileHost")
      .StaticMethod("Downer", [this] { return downer; })
      .StaticMethod("WaitFor", [this](std::function<bool()> done) {
        return testsupport::RunFramesUntil(*this, done);
      })
      .StaticMethod("Requests", [this] { return server.TotalRequests(); });
  imagingtest::RunFile(state, "imaging_tiles.lua");
}

}  // namespace
