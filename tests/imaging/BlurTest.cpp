/*
 * Checks the blur by the passes it draws, the texture it leaves in blurredTex and the lifetimes of
 * the objects involved. The fixture installs a static observer that copies the index, sizes and
 * radius of a pass into a vector, so a test clears the vector, calls SetBlurTexture and reads the
 * chain straight afterwards, with no frame in between. Frames are stepped just before the checks
 * that something has been destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/asset/Graphics.h"
#include "engine/asset/Shader.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "imaging/BlurImage.h"
#include "imaging/ImagingComponents.h"
#include "imaging/MyScalableBlur.h"
#include "tests/imaging/ScriptRun.h"
#include "tests/support/Harness.h"

namespace {

using engine::RenderTexture;
using vantaro::BlurImage;
using vantaro::MyScalableBlur;

struct Pass {
  int pass, fromW, fromH, toW, toH;
  float radius = 0;
  // The radius is left out of the comparison, so the expected chains can be written as sizes
  // alone; RadiusScalesWithTheShorterSide checks it separately.
  bool operator==(const Pass& o) const {
    return pass == o.pass && fromW == o.fromW && fromH == o.fromH && toW == o.toW && toH == o.toH;
  }
};

// Records every pass of the blur shader on top of the real one.
class BlurTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  BlurTest() {
    vantaro::RegisterImagingComponents();
    // The observer is static and captures this fixture, so the destructor has to clear it, or a
    // blur in a later test would write into a destroyed vector.
    MyScalableBlur::passObserver = [this](const MyScalableBlur::PassInfo& p) {
      passes.push_back({p.pass, p.fromW, p.fromH, p.toW, p.toH, p.radius});
    };
  }
  ~BlurTest() override { MyScalableBlur::passObserver = nullptr; }

  // Makes a new object on each call, with radius 1 unless the test changes it before blurring.
  BlurImage* Image(int iteration, int maxDepth = 8, int downsample = 0) {
    auto* image = engine::GameObject::Create("blur")->AddComponent<BlurImage>();
    image->SetConfigValues({1.0f, iteration, maxDepth});
    image->Downsample = downsample;
    return image;
  }
  std::vector<Pass> passes;
};

TEST_F(BlurTest, PassChainsDownAndUp) {
  // For N above 0 the chain is N steps down and N steps up, the first with shader pass 1 and the
  // rest with pass 0. N = 3 goes 64, 32, 16, 8 and back to 64 in six passes. N = 0 still draws
  // two, both at full size.
  struct Case {
    int n;
    std::vector<Pass> chain;
  } cases[] = {
      {0, {{1, 64, 32, 64, 32}, {0, 64, 32, 64, 32}}},
      {1, {{1, 64, 32, 32, 16}, {0, 32, 16, 64, 32}}},
      {3,
       {{1, 64, 32, 32, 16}, {0, 32, 16, 16, 8}, {0, 16, 8, 8, 4}, {0, 8, 4, 16, 8}, {0, 16, 8, 32, 16},
        {0, 32, 16, 64, 32}}},
  };
  for (const Case& c : cases) {
    passes.clear();
    BlurImage* image = Image(c.n);
    image->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
    EXPECT_EQ(passes, c.chain) << "N = " << c.n;
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0) << "temporaries given back";
  }
  // A maximum depth of 1 keeps every step at half size.
  passes.clear();
  Image(3, 1)->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  // The last pass is skipped because it returns to 64. Writing i + 1 < size() instead of i <
  // size() - 1 keeps the unsigned bound from wrapping when no pass was recorded.
  for (size_t i = 1; i + 1 < passes.size(); ++i) EXPECT_EQ(passes[i].toW, 32) << i;
}

TEST_F(BlurTest, RadiusScalesWithTheShorterSide) {
  // The factor is the shorter side over 1080, held between 0.5 and 2: 4320 would give 4 and
  // becomes 2, 100 would give about 0.09 and becomes 0.5.
  const std::pair<float, float> cases[] = {{540, 0.5f}, {1080, 1}, {2160, 2}, {4320, 2}, {100, 0.5f}};
  for (auto [side, factor] : cases) {
    EXPECT_FLOAT_EQ(MyScalableBlur::ScaleWithResolution(3, side * 2, side), 3 * factor) << side;
  }
  passes.clear();
  BlurImage* image = Image(0);
  image->Config()->values.radius = 4;
  image->SetBlurTexture(engine::New<engine::Texture2D>(200, 540));
  ASSERT_FALSE(passes.empty());
  // The shorter side, 200, falls under the lower bound, so the factor is 0.5 and radius 4 becomes
  // 2.
  EXPECT_FLOAT_EQ(passes[0].radius, 2.0f);
}

TEST_F(BlurTest, ResultSizeSourceAndLifetimes) {
  // Downsample 2 halves the result twice: 64 x 32 becomes 16 x 8.
  BlurImage* image = Image(2, 8, 2);
  auto* source = engine::New<engine::Texture2D>(64, 32);
  source->SetFilterMode(engine::FilterMode::Point);
  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::Texture2D> handed(source);
  image->SetBlurTexture(source);
  ASSERT_TRUE(image->blurredTex);
  EXPECT_EQ(image->blurredTex->width(), 16);
  EXPECT_EQ(image->blurredTex->height(), 8);
  EXPECT_EQ(image->texture.get(), image->blurredTex.get());
  // Has to be read before Step, which destroys the source.
  EXPECT_EQ(source->filterMode(), engine::FilterMode::Point) << "the source's filter mode comes back";
  Step();
  EXPECT_FALSE(handed) << "the picture handed over is destroyed";

  engine::Ref<RenderTexture> first = image->blurredTex;
  image->SetBlurTexture(engine::New<engine::Texture2D>(8, 8));
  Step();
  EXPECT_FALSE(first) << "each picture remakes the result";
  engine::Ref<RenderTexture> last = image->blurredTex;
  engine::Object::Destroy(image->gameObject());
  Step();
  EXPECT_FALSE(last) << "the result goes with the image";
}

TEST_F(BlurTest, FilterSpreadsASpotAndKeepsAFlatPicture) {
  auto* spot = engine::New<engine::Texture2D>(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) spot->SetPixel(x, y, engine::Color(0.5f, 0.5f, 0.5f, 1));
  // One bright pixel on flat grey: the corner far from it must keep 0.5, while the spot itself
  // must fall below 0.75, halfway between the grey and its own value.
  spot->SetPixel(16, 16, engine::Color(1, 1, 1, 1));
  BlurImage* image = Image(1);
  image->Config()->values.radius = 2;
  image->SetBlurTexture(spot);
  RenderTexture* out = image->blurredTex.get();
  EXPECT_NEAR(out->GetPixel(0, 0).r, 0.5f, 0.01) << "flat areas stay";
  EXPECT_LT(out->GetPixel(16, 16).r, 0.75f) << "the spot is spread";
  EXPECT_GT(out->GetPixel(17, 17).r, 0.5f);
  EXPECT_NEAR(out->GetPixel(16, 16).a, 1.0f, 0.01);
}

TEST_F(BlurTest, TheConfigurationIsAReferenceReadAtEveryBlur) {
  // Set in a scene: the record becomes the image's own configuration, released with it.
  engine::GameObject* go = engine::InstantiateFromJson(R"({"name": "frosted", "components": [
      {"type": "BlurImage", "fields": {"BlurConfig": {"radius": 3, "iteration": 1, "maxDepth": 2}, "Downsample": 1}}]})");
  auto* image = go->GetComponent<BlurImage>();
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->BlurConfig);
  EXPECT_FLOAT_EQ(image->BlurConfig->values.radius, 3);
  EXPECT_EQ(image->BlurConfig->values.iteration, 1);
  EXPECT_EQ(image->BlurConfig->values.maxDepth, 2);

  // Changed after the first blur: the next blur uses the change.
  image->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  image->BlurConfig->values.iteration = 0;
  passes.clear();
  image->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  EXPECT_EQ(passes.size(), 2u) << "N = 0: a copy and a filter";

  // Pointed at a shared configuration: both images follow it; it outlives them.
  engine::Ref<vantaro::ScalableBlurConfig> own = image->BlurConfig;
  // A configuration made by the test belongs to no image, so the test destroys it itself at the
  // end.
  engine::Ref<vantaro::ScalableBlurConfig> shared(engine::New<vantaro::ScalableBlurConfig>());
  BlurImage* other = Image(3);
  // The reference in own was taken before this line, because the image's field no longer leads to
  // its first configuration afterwards.
  image->BlurConfig = shared;
  other->BlurConfig = shared;
  shared->values.iteration = 1;
  passes.clear();
  image->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  other->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  // Two passes per image at N = 1. Had the second image kept its own N = 3, the total would be 2 +
  // 6 = 8.
  EXPECT_EQ(passes.size(), 4u);
  engine::Object::Destroy(go);
  engine::Object::Destroy(other->gameObject());
  Step();
  EXPECT_FALSE(own) << "the image's own configuration goes with it";
  EXPECT_TRUE(shared) << "a shared one stays";
  engine::Object::Destroy(shared.get());
}

TEST_F(BlurTest, IterationsAreBoundedAndDeepChainsStayDefined) {
  // One below the range, one above it, and the largest int, where doubling or adding to the count
  // would overflow.
  for (int n : {-1, vantaro::BlurSettings::kMaxIteration + 1, 2147483647}) {
    BlurImage* image = Image(n);
    engine::Ref<engine::Texture2D> picture(engine::New<engine::Texture2D>(16, 16));
    passes.clear();
    try {
      image->SetBlurTexture(picture.get());
      ADD_FAILURE() << "iteration " << n << " was taken";
    } catch (const std::invalid_argument& e) {
      // The message has to contain the refused number itself.
      EXPECT_NE(std::string(e.what()).find(std::to_string(n)), std::string::npos) << e.what();
    }
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(picture) << "a refused picture stays the caller's";
    engine::Object::Destroy(picture.get());
  }
  // The deepest chain: every step below one pixel stays one pixel (no shift by 32 or more).
  passes.clear();
  Image(vantaro::BlurSettings::kMaxIteration, 40)->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  // N steps down and N up. The assertion also stops the test before it indexes a chain that is too
  // short.
  ASSERT_EQ(passes.size(), static_cast<size_t>(2 * vantaro::BlurSettings::kMaxIteration));
  // A width of 64 reaches 1 after six halvings and a height of 32 after five, so by index 31 both
  // have long been at the minimum.
  EXPECT_EQ(passes[31].toW, 1);
  EXPECT_EQ(passes[31].toH, 1);
  EXPECT_EQ(passes.back().toW, 64);
  passes.clear();
  Image(3, -2)->SetBlurTexture(engine::New<engine::Texture2D>(64, 32));
  // Index 2 is the last step down for N = 3; at depth 0 it still has the full width.
  EXPECT_EQ(passes[2].toW, 64) << "a negative depth reduces nothing";
}

TEST_F(BlurTest, ScriptMembers) {
  script::State state;
  imagingtest::OpenImaging(state);
  imagingtest::RunFile(state, "imaging_blur.lua");
}

}  // namespace
