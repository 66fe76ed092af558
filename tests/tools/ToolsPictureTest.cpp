// Texture and picture members of Tools, and the picture download of HttpDownLoad, against a
// picture server on 127.0.0.1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include "core/CoreComponents.h"
#include "core/HttpDownLoad.h"
#include "core/register_lua.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "script/State.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"
#include "tests/support/MemoryCap.h"
#include "tests/support/NetWait.h"
#include "tools/Tools.h"
#include "tools/register_lua.h"

namespace {

using engine::Texture2D;
using engine::Vector2;
using vantaro::Tools;

// A picture whose pixels tell where they are: red = x / width, green = y / height.
std::string Picture(int w, int h) {
  // Builds the served picture in memory and returns its PNG bytes, so no picture file has to be
  // kept for the tests.
  Texture2D tex(w, h, engine::TextureFormat::RGB24, false);
  // The cast to float comes before the division, since int / int would give 0 for every pixel. The
  // top value is (w - 1) / w: a width of 4 gives reds 0, 0.25, 0.5 and 0.75.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tex.SetPixel(x, y, engine::Color(float(x) / w, float(y) / h, 0.25f, 1));
  const std::vector<uint8_t> png = tex.EncodeToPNG();
  // Copied by iterator range, because PNG data holds zero bytes that a C-string constructor would
  // stop at.
  return std::string(png.begin(), png.end());
}

// Answers /pic/<w>x<h>.png with a generated picture of that size. Other paths have no handler
// here, which the failed-download test uses to get its 404. The handler keeps a pointer to this
// object, so it must stay in place; the atomic member already rules out copying.
class PictureServer {
 public:
  PictureServer() {
    server_.http().Get(R"(/pic/(\d+)x(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      // Counts only requests that match the pattern, so a 404 leaves the number unchanged.
      ++requests;
      res.set_content(Picture(std::stoi(req.matches[1].str()), std::stoi(req.matches[2].str())), "image/png");
    });
    // Started after the handler is registered, so the first request already finds it.
    server_.Start();
  }
  // Stops before any member is destroyed, as a running handler still uses the counter.
  ~PictureServer() { server_.Stop(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  // Atomic because the handler raises it while the test's own thread is running frames and reading
  // it.
  std::atomic<int> requests{0};

 private:
  webtest::TestServer server_;
};

// Each test gets a new fixture, so the request count starts at 0. The harness is a base class so
// that tests can pass *this to RunFramesUntil and read log() directly.
class ToolsPicture : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The dictionary is static and outlives a test. Its waiting callbacks capture locals of the test
  // body by reference, so entries left by a failed test must not reach the next one.
  ~ToolsPicture() override { Tools::downLoadingDic.clear(); }
  // An empty name gives the cache folder itself, which one test uses to create it.
  std::string Cache(const std::string& name) { return engine::Paths::persistent() + "/textures/" + name; }
  PictureServer server;
};

TEST(ToolsPow, PowersOfTwo) {
  // Rounds up to a power of two and keeps a number that already is one: 256 stays 256, 257 becomes
  // 512. Zero and negative numbers give 0.
  const std::pair<int, int> high[] = {{0, 0}, {1, 1}, {3, 4}, {256, 256}, {257, 512}, {1 << 30, 1 << 30}, {-5, 0}};
  for (auto [in, out] : high) EXPECT_EQ(Tools::get2powHigh(in), out) << in;
  // Rounds down to a power strictly below the input: 300 gives 256, but 256 gives 128. So 1 gives
  // 0, having no smaller power.
  const std::pair<int, int> low[] = {{256, 128}, {300, 256}, {1024, 512}, {1000, 512}, {2, 1}, {1, 0}, {0, 0}};
  for (auto [in, out] : low) EXPECT_EQ(Tools::get2powLow(in), out) << in;
  // 1 << 30 is the largest power of two an int holds; the next one would overflow, so the call
  // throws instead.
  EXPECT_THROW(Tools::get2powHigh((1 << 30) + 1), std::out_of_range);
}

TEST_F(ToolsPicture, ScaleSamplesAtXOverTargetAndCutCopiesTheBlock) {
  Texture2D source(4, 2, engine::TextureFormat::RGBA32, false);
  // Red steps by 0.25 along x and green by 0.5 along y, so each of the 8 pixels has its own colour
  // and a swapped axis would show.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, engine::Color(x * 0.25f, y * 0.5f, 0, 1));
  Texture2D* scaled = Tools::ScaleTexture(source, 8, 4);
  EXPECT_EQ(scaled->width(), 8);
  EXPECT_EQ(scaled->format(), engine::TextureFormat::RGBA32);
  EXPECT_FALSE(scaled->mipmap());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // The sample point is x / width with no half-pixel shift: target pixel 4 of 8 reads at 0.5.
      // The tolerance of 0.01 leaves room for rounding to 8 bits, where one step is about 0.004.
      const engine::Color want = source.GetPixelBilinear(x / 8.0f, y / 4.0f);
      ASSERT_NEAR(scaled->GetPixel(x, y).r, want.r, 0.01) << x << "," << y;
      ASSERT_NEAR(scaled->GetPixel(x, y).g, want.g, 0.01) << x << "," << y;
    }
  EXPECT_THROW(Tools::ScaleTexture(source, 0, 4), std::invalid_argument);

  // The arguments are the block's x, y, width and height, then the target width and height. The
  // block at (1, 1) covers source pixels 1 and 2 of the upper row: reds 0.25 and 0.5, green 0.5.
  Texture2D* block = Tools::CutTexture(source, 1, 1, 2, 1, 2, 1);
  ASSERT_EQ(block->width(), 2);
  EXPECT_NEAR(block->GetPixel(0, 0).r, 0.25f, 0.01);
  EXPECT_NEAR(block->GetPixel(1, 0).r, 0.5f, 0.01);
  EXPECT_NEAR(block->GetPixel(0, 0).g, 0.5f, 0.01);
  // The target may be larger than the block: 2x1 is enlarged to 4x2.
  Texture2D* grown = Tools::CutTexture(source, 1, 1, 2, 1, 4, 2);
  EXPECT_EQ(grown->width(), 4);
  EXPECT_EQ(grown->height(), 2);
  // Starts inside but ends at 3 + 2 = 5, past the width of 4.
  EXPECT_THROW(Tools::CutTexture(source, 3, 0, 2, 1, 2, 1), std::invalid_argument);
  // Blocks whose end passes INT_MAX are outside too (the sum must not wrap round).
  constexpr int kMax = std::numeric_limits<int>::max();
  // The first three overflow an int when start and length are added, in x, y and x again. The last
  // does not overflow and is simply far taller than the source.
  const int outside[][4] = {{kMax - 1, 0, 4, 1}, {0, kMax, 1, 2}, {1, 1, kMax, 1}, {0, 0, 1, kMax}};
  for (const auto& b : outside)
    EXPECT_THROW(Tools::CutTexture(source, b[0], b[1], b[2], b[3], b[2], b[3]), std::invalid_argument) << b[0];
}

TEST_F(ToolsPicture, LocalPictureAndSizeFiles) {
  const std::string dir = engine::Paths::persistent();
  engine::fs::WriteText(dir + "/a.png", Picture(6, 3));
  Texture2D* tex = Tools::LoadLocalPic(dir + "/a.png");
  EXPECT_EQ(tex->width(), 6);
  EXPECT_FALSE(tex->mipmap());
  EXPECT_THROW(Tools::LoadLocalPic(dir + "/missing.png"), std::runtime_error);
  engine::fs::WriteText(dir + "/bad.png", "not a picture");
  EXPECT_THROW(Tools::LoadLocalPic(dir + "/bad.png"), std::runtime_error);

  // The format is width|height, the same that the downloader writes beside a cached picture.
  engine::fs::WriteText(dir + "/s.txt", "1920|1080");
  EXPECT_EQ(Tools::LoadLocalPicSize(dir + "/s.txt"), Vector2(1920, 1080));
  // Wrong separator, both numbers empty, second empty, first not a number, and one field too many.
  for (const char* bad : {"1920x1080", "|", "12|", "a|3", "1|2|3"}) {
    engine::fs::WriteText(dir + "/s.txt", bad);
    EXPECT_THROW(Tools::LoadLocalPicSize(dir + "/s.txt"), std::runtime_error) << bad;
  }
  // Reading is bounded and only regular files are read; each error names the path.
  const bool bounded = testsupport::RunWithMemoryCap(512u << 20, [] {
    // Only the refusal that names the path counts as success. A call that returns normally falls
    // through to false.
    try {
      Tools::LoadLocalPic("/dev/zero");
    } catch (const std::runtime_error& e) {
      return std::string(e.what()).find("'/dev/zero' is not a regular file") != std::string::npos;
    }
    return false;
  });
  EXPECT_TRUE(bounded) << "/dev/zero is read without end";
  const std::string fifo = dir + "/pipe.png";
  // Opening a pipe for reading blocks until a writer appears, so the type must be checked before
  // opening or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(Tools::LoadLocalPic(fifo), std::runtime_error) << "a pipe, not opened at all";
  const std::string huge = dir + "/huge.png";
  // The comma expression first creates the empty file and then yields its path, which resize_file
  // extends to one byte over the limit.
  std::filesystem::resize_file((engine::fs::WriteText(huge, ""), huge), Tools::kMaxLocalPicBytes + 1);
  try {
    Tools::LoadLocalPic(huge);
    ADD_FAILURE() << "a picture file over the bound was read";
  } catch (const std::runtime_error& e) {
    // The literal fixes the limit at 64 * 1024 * 1024 bytes, so changing kMaxLocalPicBytes means
    // changing this text too.
    EXPECT_NE(std::string(e.what()).find("'" + huge + "' is larger than 67108864 bytes"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Tools::LoadLocalPicSize("/dev/zero"), std::runtime_error);

  engine::Sprite* sprite = Tools::GetSpriteFromTexture(*tex);
  EXPECT_EQ(sprite->rect().width, 6);
  EXPECT_EQ(sprite->pivot(), Vector2(0, 0));
}

TEST_F(ToolsPicture, DownLoadPicWritesThePowerOfTwoSquareAndTheSize) {
  // Both widths give 512, as get2powLow does: 1000 goes down to 512, and 1024 goes to the power
  // below it. The height of 600 gives 512 as well.
  const std::pair<int, int> cases[] = {{1000, 512}, {1024, 512}};
  for (auto [width, side] : cases) {
    bool done = false;
    std::string error;
    auto* go = engine::GameObject::Create("dl");
    const std::string path = Cache("sub/p" + std::to_string(width) + ".jpg");
    go->AddComponent<vantaro::HttpDownLoad>()->DownLoadPic(
        server.Url("/pic/" + std::to_string(width) + "x600.png"), path, [&] { done = true; },
        [&](const std::string& e) { error = e; });
    // Waits for either callback, so a failure ends the wait at once and the next line prints its
    // text.
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return done || !error.empty(); }));
    ASSERT_TRUE(error.empty()) << error;
    Texture2D* jpg = Tools::LoadLocalPic(path);
    EXPECT_EQ(jpg->width(), side);
    EXPECT_EQ(jpg->height(), side);
    // The size file has the picture's name with .txt and keeps the size as served, for example
    // 1000|600, not that of the 512 square.
    EXPECT_EQ(engine::fs::ReadText(Cache("sub/p" + std::to_string(width) + ".txt")).value(),
              std::to_string(width) + "|600");
  }
}

TEST_F(ToolsPicture, OneDownloadPerUrlAndCachedPicturesAnswerAtOnce) {
  const std::string url = server.Url("/pic/300x200.png");
  // Stores which caller was answered and with what, so both the order and the shared pointer can
  // be checked.
  std::vector<std::pair<int, Texture2D*>> calls;
  Vector2 size;
  Tools::LoadTextureFromUrl(url, [&](Texture2D* t, Vector2 s) { calls.push_back({1, t}); size = s; }, "one.jpg");
  Tools::LoadTextureFromUrl(url, [&](Texture2D* t, Vector2) { calls.push_back({2, t}); }, "one.jpg");
  // Entries are keyed by URL. The second call joins the first one's list instead of starting a
  // download, and no frame has run yet, so both still wait.
  EXPECT_EQ(Tools::downLoadingDic.at(url).size(), 2u);
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return calls.size() == 2; }));
  EXPECT_EQ(server.requests.load(), 1);
  EXPECT_EQ(calls[0].first, 1);
  EXPECT_EQ(calls[1].first, 2);
  ASSERT_NE(calls[0].second, nullptr);
  EXPECT_EQ(calls[0].second, calls[1].second) << "one texture for every waiting callback";
  EXPECT_EQ(calls[0].second->width(), 256);
  // The callback gets the served size, 300x200, while the texture itself was reduced to a width of
  // 256.
  EXPECT_EQ(size, Vector2(300, 200));
  EXPECT_TRUE(Tools::downLoadingDic.empty());

  bool answered = false;
  // No frame is run after this call, so the flag can only be set from inside it.
  Tools::LoadTextureFromUrl(url, [&](Texture2D* t, Vector2 s) { answered = t != nullptr && s == Vector2(300, 200); },
                            "one.jpg");
  EXPECT_TRUE(answered) << "a cached picture calls back before returning";
  EXPECT_EQ(server.requests.load(), 1);
}

TEST_F(ToolsPicture, ACachedFileThatIsNoPictureIsDownloadedAgain) {
  const std::string url = server.Url("/pic/300x200.png");
  engine::fs::CreateDirectories(Cache(""));
  // The picture exists and its size file is valid, so only decoding reveals the damage. The space
  // after \xd8 also ends the escape, as the c of "cut" would be read as a hex digit.
  engine::fs::WriteText(Cache("broken.jpg"), "\xff\xd8 cut short");
  engine::fs::WriteText(Cache("broken.txt"), "300|200");
  // Round 0 finds the damaged file and downloads; round 1 must be served by the replacement, so
  // the count is 1 in both.
  for (int round = 0; round < 2; ++round) {
    Texture2D* got = nullptr;
    bool called = false;
    Tools::LoadTextureFromUrl(url, [&](Texture2D* t, Vector2) { called = true; got = t; }, "broken.jpg");
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return called; })) << round;
    ASSERT_NE(got, nullptr) << round;
    EXPECT_EQ(got->width(), 256);
    EXPECT_EQ(server.requests.load(), 1) << "downloaded once, then taken from the mended cache";
  }
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, "is no picture"));
}

TEST_F(ToolsPicture, ShareAddsOnlyThePartsThatAreGiven) {
  using engine::platformsvc::ActivityArg;
  using engine::platformsvc::Services;
  // Starts from a desktop activity whose recorded calls are counted below.
  Services::ResetToDesktop();
  // Wraps plain strings as activity arguments for comparison; the list alternates a key and its
  // value.
  auto text = [](const std::vector<std::string>& parts) {
    std::vector<ActivityArg> args;
    for (const std::string& p : parts) args.emplace_back(p);
    return args;
  };
  // The parameters are file, subject, text and url; an empty string leaves out both key and value.
  Tools::Share("", "", "just text", "");
  Tools::Share("/p/a.png", "subject", "", "https://example.org");
  // With nothing given the activity is still called, with an empty argument list.
  Tools::Share("", "", "", "");
  Texture2D picture(4, 4, engine::TextureFormat::RGBA32, false);
  Tools::ShareTex(picture, "", "", "");
  const auto calls = Services::desktopActivity()->calls();
  ASSERT_EQ(calls.size(), 4u);
  for (const auto& c : calls) EXPECT_EQ(c.method, "Share");
  EXPECT_EQ(calls[0].args, text({"text", "just text"}));
  EXPECT_EQ(calls[1].args, text({"file", "/p/a.png", "subject", "subject", "url", "https://example.org"}));
  EXPECT_TRUE(calls[2].args.empty());
  EXPECT_EQ(calls[3].args, text({"file", engine::Paths::persistent() + "/Image.png"})) << "the picture always goes";
}

TEST_F(ToolsPicture, FailedDownloadCallsBackWithNothing) {
  const std::string url = server.Url("/nothing.png");
  int calls = 0;
  // Both start at values the failure must overwrite, so null and (0, 0) can only come from the
  // callback. The pointer is compared, never followed.
  Texture2D* got = reinterpret_cast<Texture2D*>(1);
  Vector2 size(9, 9);
  Tools::LoadTextureFromUrl(url, [&](Texture2D* t, Vector2 s) { ++calls; got = t; size = s; }, "gone.jpg");
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return calls == 1; }));
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(size, Vector2(0, 0));
  EXPECT_TRUE(Tools::downLoadingDic.empty());
  // A file left here could be taken for a cached picture by a later call.
  EXPECT_FALSE(engine::fs::Exists(Cache("gone.jpg")));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "404"));
}

// A restart closes the script environment while its download runs on: the picture that arrives
// has nobody left to take it and must not stay behind. A null callback takes nothing either.
TEST_F(ToolsPicture, APictureThatNobodyIsLeftToTakeIsDestroyed) {
  const std::string url = server.Url("/pic/64x32.png");
  // Counted before the script and the download exist, so any surplus at the end is an object left
  // behind.
  const size_t before = engine::Object::liveCount();
  {
    script::State state;
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    vantaro::RegisterToolsLua(state);
    state.DoString("Tools.LoadTextureFromUrl('" + url + "', function(tex) kept = tex end, 'orphan.jpg')");
    // The request is still pending when the block ends and the state that owns the callback is
    // destroyed.
    ASSERT_EQ(Tools::downLoadingDic.count(url), 1u);
  }
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return Tools::downLoadingDic.empty(); }));
  RunFrames(2);  // the downloader's object goes at the end of a frame
  EXPECT_TRUE(engine::fs::IsFile(Cache("orphan.jpg"))) << "the picture is still cached";
  EXPECT_EQ(engine::Object::liveCount(), before);

  // The file is cached by now, so the call finishes at once and the count can be compared without
  // running frames.
  Tools::LoadTextureFromUrl(url, nullptr, "orphan.jpg");
  EXPECT_EQ(engine::Object::liveCount(), before) << "a cached picture for a null callback";
}

TEST_F(ToolsPicture, DeCompressMakesAReadableCopy) {
  Texture2D source(5, 3, engine::TextureFormat::RGB24, false);
  // One red pixel off both diagonals and edges shows that the copy is neither flipped nor shifted
  // in x.
  source.SetPixel(2, 1, engine::Color(1, 0, 0, 1));
  Texture2D* copy = Tools::DeCompress(source);
  EXPECT_EQ(copy->width(), 5);
  EXPECT_EQ(copy->format(), engine::TextureFormat::RGBA32);
  EXPECT_TRUE(copy->isReadable());
  EXPECT_NEAR(copy->GetPixel(2, 1).r, 1.0f, 0.01);
  EXPECT_NEAR(copy->GetPixel(0, 0).r, 0.0f, 0.01);
}

TEST_F(ToolsPicture, SavePictureOnAndroidAndElsewhere) {
  using engine::platformsvc::Services;
  Services::ResetToDesktop();
  Texture2D picture(8, 4, engine::TextureFormat::RGBA32, false);
  // Not Android: true, and nothing is written.
  EXPECT_TRUE(Tools::SavePicture(picture, "p"));
  // Outside Android the real path is the persistent folder itself.
  EXPECT_EQ(Tools::GetAppRealPath(), engine::Paths::persistent());

  // Android with the persistent folder under a temporary external root.
  const std::string root = engine::Paths::persistent() + "/sd/";
  // The folder and the platform are static state, so both are put back at the end for the tests
  // that follow.
  const std::string saved = engine::Paths::persistent();
  engine::Paths::SetPersistent(root + "Android/data/app/files");
  Tools::runPlatform = Tools::RunPlatform::Android;
  // On Android the path is cut just before "Android", keeping the slash in front of it.
  EXPECT_EQ(Tools::GetAppRealPath(), root);
  // The root already ends in a slash, so the path has a double one; the scanFile check below
  // compares the same spelling.
  const std::string file = root + "/DCIM/Vantaro/p.jpg";
  EXPECT_TRUE(Tools::SavePicture(picture, "p"));
  const auto first = engine::fs::ReadBytes(file);
  ASSERT_TRUE(first.has_value());
  Texture2D bigger(16, 16, engine::TextureFormat::RGBA32, false);
  EXPECT_TRUE(Tools::SavePicture(bigger, "p")) << "an existing name is replaced";
  Texture2D back(2, 2);
  ASSERT_TRUE(back.LoadImage(*engine::fs::ReadBytes(file)));
  // The second picture is 16 wide and the first was 8, so this width proves the replacement.
  EXPECT_EQ(back.width(), 16);
  const auto calls = Services::desktopActivity()->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "scanFile");
  // The scan is given the folder, not the saved file.
  EXPECT_EQ(std::get<std::string>(calls.back().args.at(0)), root + "/DCIM/Vantaro");
  EXPECT_FALSE(Tools::SavePicture(picture, "../escape")) << "a name is no path";
  Services::SetActivity(nullptr);
  EXPECT_FALSE(Tools::SavePicture(picture, "q")) << "a platform failure is a false result";
  Tools::runPlatform = Tools::RunPlatform::Desktop;
  engine::Paths::SetPersistent(saved);
  Services::ResetToDesktop();
  EXPECT_THROW(Tools::BrowseFile(), std::runtime_error);
}

TEST_F(ToolsPicture, ScriptMembers) {
  script::State state;
  engine::InstallEngine();
  engine::RegisterEngineLua(state);
  vantaro::RegisterToolsLua(state);
  vantaro::RegisterCoreComponents();
  vantaro::RegisterCoreLua(state);
  // Lets the script build URLs, count requests and run frames until its own condition holds. The
  // bindings capture this, which is sound because the state is local to the test body and goes
  // before the fixture.
  script::Class<PictureServer>(state, "PictureHost")
      .StaticMethod("Url", [this](const std::string& p) { return server.Url(p); })
      .StaticMethod("Requests", [this] { return server.requests.load(); })
      .StaticMethod("WaitFor", [this](std::function<bool()> done) { return testsupport::RunFramesUntil(*this, done); })
      .StaticMethod("Persistent", [] { return engine::Paths::persistent(); });
  // Found from the source folder, so the test does not depend on the directory it is started in.
  std::ifstream in(std::filesystem::path(VANTARO_SOURCE_DIR) / "tests" / "lua" / "picture_tools.lua", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream source;
  source << in.rdbuf();
  // The @ tells Lua that the chunk name is a file name, so errors read picture_tools.lua:line.
  const auto error = state.TryDoString(source.str(), "@picture_tools.lua");
  EXPECT_FALSE(error.has_value()) << *error;
}

}  // namespace
