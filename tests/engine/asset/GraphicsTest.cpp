// Render textures, the temporary pool, blits with and without CPU shaders, ReadPixels.
#include <gtest/gtest.h>

#include "engine/asset/Graphics.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/asset/Texture2D.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

class GraphicsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void TearDown() override {
    ShaderRegistry::Unregister("Test/Effects");
    RenderTexture::SetActive(nullptr);
  }
};

Texture2D* Gradient(int w, int h) {
  auto* t = New<Texture2D>(w, h, TextureFormat::RGBA32, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, Color(float(x) / float(w - 1), float(y) / float(h - 1), 0.25f, 1));
  return t;
}

TEST_F(GraphicsTest, TemporaryPoolReusesReleasedTexturesOfTheSameDescription) {
  RenderTexture* a = RenderTexture::GetTemporary(64, 32);
  RenderTexture* b = RenderTexture::GetTemporary(64, 32);
  EXPECT_NE(a, b);  // both in use
  RenderTexture::ReleaseTemporary(a);
  a->SetFilterMode(FilterMode::Point);
  EXPECT_EQ(RenderTexture::GetTemporary(64, 32), a);
  EXPECT_EQ(a->filterMode(), FilterMode::Bilinear);  // settings reset on reuse
  RenderTexture::ReleaseTemporary(a);
  EXPECT_NE(RenderTexture::GetTemporary(32, 32), a);  // another size
  EXPECT_NE(RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::ARGBFloat), a);
  // "Default" is the 8-bit format, so both requests share the pool entry.
  EXPECT_EQ(RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::ARGB32), a);
  EXPECT_EQ(RenderTexture::temporaryInUseCount(), 4);

  // Releasing twice or releasing a texture not from the pool only warns.
  RenderTexture::ReleaseTemporary(b);
  RenderTexture::ReleaseTemporary(b);
  auto* own = New<RenderTexture>(8, 8);
  RenderTexture::ReleaseTemporary(own);
  EXPECT_EQ(log().Count(LogLevel::Warning), 2u);

  // Released textures that stay unused are destroyed after a while.
  Ref<RenderTexture> released(b);
  RunFrames(RenderTexture::kTemporaryLifetimeFrames + 2);
  RenderTexture* fresh = RenderTexture::GetTemporary(64, 32);
  EXPECT_FALSE(released);
  EXPECT_NE(fresh, nullptr);
}

TEST_F(GraphicsTest, BlitRunsTheRegisteredShaderPassByPass) {
  // Pass 0 inverts the source; pass 1 multiplies what is there by "_Tint".
  ShaderRegistry::Register("Test/Effects", {
      {.fragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, uv); fragColor = vec4(1.0 - c.rgb, c.a); })"},
      {.fragment = R"(#version 300 es
precision mediump float;
uniform vec4 _Tint;
out vec4 fragColor;
void main() { fragColor = _Tint; })",
       .blend = BlendMode::Multiply},
  });
  Texture2D* source = Gradient(4, 4);
  auto* target = New<RenderTexture>(4, 4);
  auto* material = New<Material>("Test/Effects");
  material->SetColor("_Tint", Color(0.5f, 1, 1, 1));

  Graphics::Blit(source, target, material, 0);
  EXPECT_EQ(material->mainTexture(), source);
  EXPECT_NEAR(target->GetPixel(0, 0).r, 1.0f, 0.01f);
  EXPECT_NEAR(target->GetPixel(3, 0).r, 0.0f, 0.01f);
  EXPECT_EQ(RenderTexture::active(), target);

  Graphics::Blit(source, target, material, -1);  // every pass in order
  EXPECT_NEAR(target->GetPixel(0, 0).r, 0.5f, 0.01f);
  EXPECT_NEAR(target->GetPixel(0, 3).g, 0.0f, 0.01f);

  // Unknown passes and shaders leave the target as it was.
  Color before = target->GetPixel(0, 0);
  Graphics::Blit(source, target, material, 2);
  auto* unknown = New<Material>("Test/Missing");
  Graphics::Blit(source, target, unknown, 0);
  EXPECT_EQ(target->GetPixel(0, 0), before);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "has no pass 2"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "shader 'Test/Missing'"));

  // A pass that does not compile logs the driver's message and draws nothing.
  ShaderRegistry::Register("Test/Effects", {{.fragment = "#version 300 es\nvoid main() { nonsense; }"}});
  Graphics::Blit(source, target, material, 0);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Shader 'Test/Effects' pass 0 does not compile: fragment shader"));
  EXPECT_EQ(target->GetPixel(0, 0), before);
}

TEST_F(GraphicsTest, CpuAndGpuSeeTheSamePixels) {
  // Memory writes reach the next draw; draws reach the next memory read; a blit may read its
  // own target.
  auto* rt = New<RenderTexture>(2, 2, 24);
  rt->Clear(Color(0, 0, 1, 1));
  rt->SetPixel(1, 1, Color(1, 0, 0, 1));
  auto* other = New<RenderTexture>(2, 2);
  Graphics::Blit(rt, other);
  EXPECT_EQ(Color32(other->GetPixel(1, 1)), Color32(255, 0, 0, 255));
  EXPECT_EQ(Color32(other->GetPixel(0, 0)), Color32(0, 0, 255, 255));
  other->SetPixel(0, 0, Color(0, 1, 0, 1));
  Graphics::Blit(other, other, Vector2(-1, 1), Vector2(1, 0));  // mirrored onto itself
  EXPECT_EQ(Color32(other->GetPixel(1, 0)), Color32(0, 255, 0, 255));
  EXPECT_EQ(Color32(other->GetPixel(0, 1)), Color32(255, 0, 0, 255));

  // A texture's later pixel changes are drawn once applied.
  auto* tex = New<Texture2D>(1, 1, TextureFormat::RGB24, false);
  tex->SetPixel(0, 0, Color(1, 1, 0, 1));
  Graphics::Blit(tex, other);
  EXPECT_EQ(Color32(other->GetPixel(0, 0)), Color32(255, 255, 0, 255));
  tex->SetPixel(0, 0, Color(0, 1, 1, 1));
  tex->Apply();
  Graphics::Blit(tex, other);
  EXPECT_EQ(Color32(other->GetPixel(1, 1)), Color32(0, 255, 255, 255));
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(GraphicsTest, PlainBlitScalesWithTheSourceFilterMode) {
  auto* source = New<Texture2D>(2, 1, TextureFormat::RGBA32, false);
  source->SetWrapMode(TextureWrapMode::Clamp);
  source->SetPixel(0, 0, Color(0, 0, 0, 1));
  source->SetPixel(1, 0, Color(1, 1, 1, 1));
  auto* wide = New<RenderTexture>(4, 1);
  Graphics::Blit(source, wide);
  // Target texel centres at 1/8, 3/8, 5/8, 7/8 of the width.
  const float expected[] = {0.0f, 0.25f, 0.75f, 1.0f};
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(wide->GetPixel(x, 0).r, expected[x], 1.0f / 255) << x;

  source->SetFilterMode(FilterMode::Point);
  Graphics::Blit(source, wide);
  const float nearest[] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(wide->GetPixel(x, 0).r, nearest[x]) << x;

  // Same size: an exact copy, also into a float target.
  Texture2D* gradient = Gradient(5, 3);
  auto* floats = New<RenderTexture>(5, 3, 0, RenderTextureFormat::ARGBFloat);
  Graphics::Blit(gradient, floats);
  EXPECT_TRUE(floats->isFloat());
  EXPECT_EQ(floats->GetPixel(4, 2), gradient->GetPixel(4, 2));
  // A blit to no target draws the screen buffer.
  Graphics::SetScreenSizeProvider([] { return Graphics::ScreenSize{5, 3}; });
  Graphics::Blit(gradient, nullptr);
  EXPECT_EQ(Graphics::screenBuffer()->GetPixel(2, 1), gradient->GetPixel(2, 1));
  EXPECT_EQ(RenderTexture::active(), nullptr);
  Graphics::SetScreenSizeProvider(nullptr);
}

TEST_F(GraphicsTest, ReadPixelsCopiesFromTheActiveTargetOrTheScreen) {
  auto* rt = New<RenderTexture>(4, 4);
  Graphics::Blit(Gradient(4, 4), rt);
  RenderTexture::SetActive(rt);
  auto* copy = New<Texture2D>(3, 3, TextureFormat::RGB24, false);
  copy->ReadPixels(Rect(1, 2, 2, 2), 1, 0);
  EXPECT_EQ(Color32(copy->GetPixel(1, 0)), Color32(rt->GetPixel(1, 2)));
  EXPECT_EQ(Color32(copy->GetPixel(2, 1)), Color32(rt->GetPixel(2, 3)));
  EXPECT_EQ(Color32(copy->GetPixel(0, 0)), Color32(0, 0, 0, 255));  // untouched
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);

  // Parts outside the source or the texture are skipped with an error, never written.
  copy->ReadPixels(Rect(2, 2, 4, 4), 0, 0);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "ReadPixels"));
  EXPECT_EQ(Color32(copy->GetPixel(1, 1)), Color32(rt->GetPixel(3, 3)));
  copy->ReadPixels(Rect(0, 0, 4, 4), -10, -10);

  // With no active target the screen buffer (cleared to black) is read.
  RenderTexture::SetActive(nullptr);
  auto* screen = New<Texture2D>(2, 2);
  screen->SetPixels32(std::vector<Color32>(4, Color32(9, 9, 9, 9)));
  screen->ReadPixels(Rect(0, 0, 2, 2), 0, 0);
  EXPECT_EQ(screen->GetPixels32()[3], Color32(0, 0, 0, 255));
  EXPECT_EQ(Graphics::screenBuffer()->width(), 1920);
}

TEST_F(GraphicsTest, MaterialPropertiesAndCopies) {
  auto* texture = New<Texture2D>(2, 2);
  auto* m = New<Material>("Hidden/EfficientBlur");
  m->SetVector("_CropRegion", Vector4(0, 0, 1, 1));
  m->SetFloat("_Radius", 2.5f);
  m->SetInt("_Steps", 3);
  m->SetColor(Color(1, 0, 0, 1));
  m->SetMainTexture(texture);
  m->SetRenderQueue(3000);
  EXPECT_EQ(m->GetColor("_CropRegion"), Color(0, 0, 1, 1));  // colours and vectors share a table
  EXPECT_EQ(m->GetInt("_Steps"), 3);
  EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
  EXPECT_TRUE(m->HasProperty("_Radius"));
  EXPECT_FALSE(m->HasProperty("_Nothing"));

  auto* copy = New<Material>(*m);
  EXPECT_EQ(copy->shaderName(), "Hidden/EfficientBlur");
  EXPECT_EQ(copy->mainTexture(), texture);
  EXPECT_EQ(copy->GetFloat("_Radius"), 2.5f);
  EXPECT_EQ(copy->renderQueue(), 3000);
  copy->SetFloat("_Radius", 1.0f);
  EXPECT_EQ(m->GetFloat("_Radius"), 2.5f);  // copies are independent

  Object::DestroyImmediate(texture);
  EXPECT_EQ(m->mainTexture(), nullptr);  // a destroyed texture reads as none
  EXPECT_EQ(New<Material>("Unregistered")->renderQueue(), 2000);
}

}  // namespace
