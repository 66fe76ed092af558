// Whole frames compared with pictures in tests/fixtures/golden: a UI scene (nested rectangles, a
// rotated and a mirrored image, a sliced sprite, a masked scroll view, Chinese and Latin rich
// text) and a 3D scene (a textured sphere, a polyline, a camera drawing into a render texture
// that a raw image shows). A failure writes the frame and a diff picture and names them.
// VANTARO_UPDATE_GOLDEN=1 rewrites the pictures from the current frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/asset/Graphics.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/draw/Polylines.h"
#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/engine/draw/DrawScene.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

constexpr int kTolerance = 8;  // per channel: GL drivers may round edges differently

class GoldenTest : public drawtest::DrawScene {
 protected:
  void SetUp() override { SetUpScene(320, 180, Color(0.1f, 0.12f, 0.2f, 1)); }

  // A picture with a gradient and a mark in its upper-left corner, so turns and mirrors show.
  static Texture2D* Marked(int w, int h) {
    auto* t = New<Texture2D>(w, h, TextureFormat::RGBA32, false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool mark = x < w / 3 && y > h * 2 / 3;
        t->SetPixel(x, y, mark ? Color(1, 1, 0, 1) : Color(float(x) / w, 0.3f, float(y) / h, 1));
      }
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->Apply();
    return t;
  }

  // Compares the screen with the named picture.
  void ExpectFrame(const std::string& name) {
    RenderTexture* screen = Graphics::screenBuffer();
    auto* actual = New<Texture2D>(screen->width(), screen->height(), TextureFormat::RGBA32, false);
    RenderTexture::SetActive(nullptr);
    actual->ReadPixels(Rect(0, 0, float(screen->width()), float(screen->height())), 0, 0);
    const std::string golden = std::string(VANTARO_SOURCE_DIR) + "/tests/fixtures/golden/" + name + ".png";
    if (const char* update = std::getenv("VANTARO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      auto png = actual->EncodeToFastPNG();
      fs::WriteBytes(golden, png.data(), png.size());
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing (VANTARO_UPDATE_GOLDEN=1 makes it)";
    auto* expected = New<Texture2D>(1, 1);
    auto bytes = fs::ReadBytes(golden);
    ASSERT_TRUE(bytes && expected->LoadImage(*bytes));
    ASSERT_EQ(expected->width(), actual->width());
    ASSERT_EQ(expected->height(), actual->height());
    auto* diff = New<Texture2D>(actual->width(), actual->height(), TextureFormat::RGBA32, false);
    int bad = 0;
    for (int y = 0; y < actual->height(); ++y)
      for (int x = 0; x < actual->width(); ++x) {
        Color32 a(actual->GetPixel(x, y)), e(expected->GetPixel(x, y));
        int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)});
        bad += d > kTolerance;
        diff->SetPixel(x, y, d > kTolerance ? Color(1, 0, 0, 1) : Color(0, 0, 0, 1) + Color(a) * 0.25f);
      }
    if (bad == 0) return;
    const std::string out = std::string(VANTARO_BINARY_DIR) + "/golden-out";
    std::filesystem::create_directories(out);
    auto actualPng = actual->EncodeToFastPNG();
    auto diffPng = diff->EncodeToFastPNG();
    fs::WriteBytes(out + "/" + name + ".actual.png", actualPng.data(), actualPng.size());
    fs::WriteBytes(out + "/" + name + ".diff.png", diffPng.data(), diffPng.size());
    ADD_FAILURE() << bad << " pixels of " << name << " differ from " << golden << " by more than " << kTolerance
                  << "; see " << out << "/" << name << ".actual.png and " << name << ".diff.png";
  }
};

TEST_F(GoldenTest, UiScene) {
  Canvas* canvas = MakeCanvas();
  Transform* root = canvas->transform();
  // Nested rectangles.
  RectTransform* outer = Box(root, "outer", {-640, 260}, {560, 440});
  Fill(outer, Color(0.3f, 0.3f, 0.35f, 1));
  RectTransform* inner = Box(outer, "inner", {0, 0}, {400, 280});
  Fill(inner, Color(0.2f, 0.5f, 0.8f, 1));
  Fill(Box(inner, "core", {40, -20}, {200, 120}), Color(0.9f, 0.4f, 0.1f, 1));
  // A rotated and a mirrored picture.
  Texture2D* picture = Marked(32, 32);
  Sprite* sprite = Sprite::Create(picture, Rect(0, 0, 32, 32), {0.5f, 0.5f});
  Image* rotated = Fill(Box(root, "rotated", {-100, 300}, {300, 300}), Color::white());
  rotated->sprite = sprite;
  rotated->transform()->SetLocalEulerAngles(Vector3(0, 0, 30));
  Image* mirrored = Fill(Box(root, "mirrored", {300, 300}, {300, 300}), Color::white());
  mirrored->sprite = sprite;
  mirrored->mirrorHorizontal = true;
  // A sliced frame with a half-transparent group over it.
  const Color32 E(240, 240, 240, 255), M(60, 160, 90, 255);
  auto* nine = New<Texture2D>(3, 3, TextureFormat::RGBA32, false);
  nine->SetPixels32({E, E, E, E, M, E, E, E, E});
  nine->SetFilterMode(FilterMode::Point);
  nine->Apply();
  Image* frame = Fill(Box(root, "sliced", {700, 250}, {400, 300}), Color::white());
  frame->sprite = Sprite::Create(nine, Rect(0, 0, 3, 3), {0.5f, 0.5f}, 4, Vector4(1, 1, 1, 1));
  frame->type = Image::Type::Sliced;
  frame->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.7f;
  // A scroll view whose viewport masks a long list.
  RectTransform* view = Box(root, "scroll", {-600, -250}, {500, 400});
  Fill(view, Color(0.15f, 0.15f, 0.15f, 1));
  view->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = Box(view, "content", {0, -150}, {500, 1200});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = view;
  for (int i = 0; i < 8; ++i)
    Fill(Box(content, "row", {0, 500.0f - 150.0f * i}, {440, 120}), Color(0.2f + 0.1f * i, 0.8f - 0.08f * i, 0.4f, 1));
  // Chinese and Latin text with rich colour and size.
  Text* text = Box(root, "text", {350, -250}, {1000, 400})->gameObject()->AddComponent<Text>();
  text->fontSize = 90;
  text->alignment = TextAnchor::MiddleCenter;
  text->text = "卫星 <color=#FFCC00>Orbit</color>\n<size=60>轨道 <b>bold</b> <i>tilt</i></size>";
  RunFrames(1);
  ExpectFrame("ui");
}

TEST_F(GoldenTest, SphereScene) {
  // A checkered sphere, lit by nothing but its texture.
  auto* checker = New<Texture2D>(16, 8, TextureFormat::RGBA32, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      checker->SetPixel(x, y, (x + y) % 2 ? Color(0.1f, 0.3f, 0.8f, 1) : Color(0.2f, 0.7f, 0.3f, 1));
  checker->SetFilterMode(FilterMode::Point);
  checker->Apply();
  auto* material = New<Material>("Unlit/Texture");
  material->SetMainTexture(checker);
  auto* earth = GameObject::Create("earth");
  earth->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetBuiltin("Sphere"));
  earth->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  earth->transform()->SetLocalScale(Vector3(8, 8, 8));
  earth->transform()->SetLocalEulerAngles(Vector3(20, 30, 0));
  // An orbit around it: a ring of points with colours changing along it, passing behind.
  std::vector<Vector3> ring;
  std::vector<Color> colours;
  for (int i = 0; i < 64; ++i) {
    float a = float(i) / 64 * 6.2831853f;
    ring.push_back(Vector3(std::cos(a) * 6, std::sin(a) * 1.5f, std::sin(a) * 6));
    colours.push_back(Color(1, float(i) / 64, 0.2f, 1));
  }
  int source = Polylines::AddSource([&](const Camera&, std::vector<LineStrip>& out) {
    out.push_back({.points = ring, .colors = colours, .width = 3, .loop = true});
  });
  // A second camera looks at the sphere from above into a render texture shown in a corner.
  auto* target = New<RenderTexture>(96, 96, 24);
  auto* top = GameObject::Create("top camera")->AddComponent<Camera>();
  top->transform()->SetPosition(Vector3(0, 14, 0));
  top->transform()->SetLocalEulerAngles(Vector3(90, 0, 0));
  top->clearFlags = CameraClearFlags::SolidColor;
  top->backgroundColor = Color(0.3f, 0.1f, 0.3f, 1);
  top->depth = -1;
  top->SetTargetTexture(target);
  Canvas* canvas = MakeCanvas();
  auto* raw = Box(canvas->transform(), "view", {-760, 340}, {360, 360})->gameObject()->AddComponent<RawImage>();
  raw->texture = target;
  RunFrames(1);
  Polylines::RemoveSource(source);
  ExpectFrame("sphere");
}

}  // namespace
