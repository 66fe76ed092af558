// The frame on GL: cameras clearing and drawing meshes and polylines into their targets, and
// canvases with group alpha, masks, mirrored graphics, sliced sprites and batching.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/asset/Graphics.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/effects/UIMirror.h"
#include "engine/lines/Polyline.h"
#include "engine/lines/UILine.h"
#include "engine/draw/Polylines.h"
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
#include "engine/ui/Text.h"
#include "engine/draw/TextDraw.h"
#include "tests/engine/draw/DrawScene.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

class FrameRendererTest : public drawtest::DrawScene {
 protected:
  void SetUp() override {
    SetUpScene(192, 108, Color(0, 0, 0.5f, 0));
    FrameRenderer::SetBatching(true);
  }

  static Texture2D* Pixels(int w, int h, std::initializer_list<Color32> colors) {
    auto* t = New<Texture2D>(w, h, TextureFormat::RGBA32, false);
    t->SetPixels32(std::vector<Color32>(colors));
    t->SetFilterMode(FilterMode::Point);
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->Apply();
    return t;
  }
  static Color32 At(int x, int y, RenderTexture* from = nullptr) {
    return Color32((from ? from : Graphics::screenBuffer())->GetPixel(x, y));
  }
};

// Channels within `tolerance` of each other.
::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 2) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                       << "," << int(actual.a) << " expected " << int(expected.r) << ","
                                       << int(expected.g) << "," << int(expected.b) << "," << int(expected.a);
}

TEST_F(FrameRendererTest, CanvasGraphicsDrawInSiblingOrderWithGroupsMasksAndMirrors) {
  Canvas* canvas = MakeCanvas();
  Transform* root = canvas->transform();
  RectTransform* back = Box(root, "back", {0, 0}, {0, 0});
  back->SetAnchorMin({0, 0});
  back->SetAnchorMax({1, 1});
  Fill(back, Color(0.2f, 0.2f, 0.2f, 1));
  Fill(Box(root, "red", {-600, 0}, {400, 400}), Color(1, 0, 0, 1));
  // Later siblings cover earlier ones.
  Fill(Box(root, "over red", {-700, 0}, {100, 100}), Color(0, 1, 0, 1));
  // Half alpha from the group over the grey.
  RectTransform* faded = Box(root, "faded", {600, 0}, {400, 400});
  faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Fill(Box(faded, "white", {0, 0}, {400, 400}), Color(1, 1, 1, 1));
  // A mask 200 wide around a 1000-wide green bar.
  RectTransform* mask = Box(root, "mask", {0, 300}, {200, 200});
  mask->gameObject()->AddComponent<RectMask2D>();
  Fill(Box(mask, "bar", {0, 0}, {1000, 100}), Color(0, 1, 0, 1));
  // A two-texel picture, left red and right blue, mirrored.
  auto* raw = Box(root, "raw", {0, -300}, {400, 200})->gameObject()->AddComponent<RawImage>();
  raw->texture = Pixels(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
  raw->mirrorHorizontal = true;

  RunFrames(1);
  EXPECT_TRUE(Near(At(2, 2), Color32(51, 51, 51, 255)));
  EXPECT_TRUE(Near(At(96 - 50, 54), Color32(255, 0, 0, 255)));
  EXPECT_TRUE(Near(At(96 - 70, 54), Color32(0, 255, 0, 255)));
  EXPECT_TRUE(Near(At(96 + 60, 54), Color32(153, 153, 153, 255)));
  EXPECT_TRUE(Near(At(96, 84), Color32(0, 255, 0, 255)));
  EXPECT_TRUE(Near(At(96 + 15, 84), Color32(51, 51, 51, 255)));  // clipped by the mask
  EXPECT_TRUE(Near(At(96 - 10, 24), Color32(0, 0, 255, 255)));   // mirrored: blue on the left
  EXPECT_TRUE(Near(At(96 + 10, 24), Color32(255, 0, 0, 255)));

  // Plain-colour images share one call; without batching every graphic is a call.
  const int batched = FrameRenderer::lastDrawCalls();
  FrameRenderer::SetBatching(false);
  RunFrames(1);
  EXPECT_LT(batched, FrameRenderer::lastDrawCalls());
  EXPECT_EQ(FrameRenderer::lastDrawCalls(), 6);
  EXPECT_TRUE(Near(At(96 + 60, 54), Color32(153, 153, 153, 255)));
}

TEST_F(FrameRendererTest, SlicedSpritesKeepTheirCornersAndRotatedImagesTurn) {
  // 3x3 texels: corners red, edges green, centre blue; one-texel borders at one pixel per unit
  // are 100 reference units.
  const Color32 R(255, 0, 0, 255), G(0, 255, 0, 255), B(0, 0, 255, 255);
  Texture2D* nine = Pixels(3, 3, {R, G, R, G, B, G, R, G, R});
  Sprite* sprite = Sprite::Create(nine, Rect(0, 0, 3, 3), {0.5f, 0.5f}, 1, Vector4(1, 1, 1, 1));
  Canvas* canvas = MakeCanvas();
  Image* image = Fill(Box(canvas->transform(), "sliced", {0, 0}, {1000, 600}), Color::white());
  image->sprite = sprite;
  image->type = Image::Type::Sliced;
  RunFrames(1);
  // The rectangle spans pixels 46..146 x 24..84; borders are 100 reference units = 10 pixels.
  EXPECT_TRUE(Near(At(48, 26), R));
  EXPECT_TRUE(Near(At(96, 26), G));
  EXPECT_TRUE(Near(At(48, 54), G));
  EXPECT_TRUE(Near(At(70, 40), B));
  EXPECT_TRUE(Near(At(144, 82), R));

  // Turned a quarter about z, the wide rectangle stands upright.
  image->type = Image::Type::Simple;
  image->sprite = Sprite::Create(Pixels(1, 1, {G}), Rect(0, 0, 1, 1), {0.5f, 0.5f});
  image->transform()->SetLocalEulerAngles(Vector3(0, 0, 90));
  RunFrames(1);
  EXPECT_TRUE(Near(At(96, 100), G));
  EXPECT_TRUE(Near(At(40, 54), Color32(0, 0, 128, 255)));  // the background
}

TEST_F(FrameRendererTest, CamerasDrawMeshesAndLinesIntoTheirTargets) {
  // A textured quad in front of the camera.
  auto* quad = GameObject::Create("quad");
  quad->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetBuiltin("Quad"));
  auto* material = New<Material>("Unlit/Texture");
  material->SetMainTexture(Pixels(1, 1, {Color32(255, 0, 0, 255)}));
  quad->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  quad->transform()->SetLocalScale(Vector3(4, 4, 1));
  // A line through the middle in front of it, green then yellow, and one on the screen.
  int source = Polylines::AddSource([](const Camera&, std::vector<LineStrip>& out) {
    out.push_back({.points = {{-5, 0, -1}, {0, 0, -1}, {5, 0, -1}},
                   .colors = {Color(0, 1, 0, 1), Color(1, 1, 0, 1)},
                   .width = 4});
    out.push_back({.points = {{0, 10, 0}, {192, 10, 0}}, .width = 3, .space = PolylineSpace::Screen});
  });
  // A second camera draws the quad first, into a render texture, clearing to magenta.
  auto* other = GameObject::Create("rt camera")->AddComponent<Camera>();
  other->transform()->SetPosition(Vector3(0, 0, -10));
  other->depth = -1;
  other->clearFlags = CameraClearFlags::SolidColor;
  other->backgroundColor = Color(1, 0, 1, 1);
  auto* target = New<RenderTexture>(32, 32, 24);
  other->SetTargetTexture(target);

  RunFrames(1);
  Polylines::RemoveSource(source);
  EXPECT_TRUE(Near(At(96, 70), Color32(255, 0, 0, 255)));  // the quad
  EXPECT_TRUE(Near(At(2, 90), Color32(0, 0, 128, 255)));   // opaque background on the screen
  EXPECT_TRUE(Near(At(70, 54), Color32(0, 255, 0, 255)));
  EXPECT_TRUE(Near(At(120, 54), Color32(255, 255, 0, 255)));
  EXPECT_TRUE(Near(At(20, 10), Color32(255, 255, 255, 255)));
  EXPECT_TRUE(Near(At(12, 19, target), Color32(255, 0, 0, 255)));
  EXPECT_TRUE(Near(At(1, 1, target), Color32(255, 0, 255, 255)));
  EXPECT_TRUE(Near(At(12, 16, target), Color32(0, 255, 0, 255)));

  // The render texture shown by a raw image of the main camera's canvas.
  Canvas* canvas = MakeCanvas();
  auto* raw = Box(canvas->transform(), "view", {-700, 300}, {200, 200})->gameObject()->AddComponent<RawImage>();
  raw->texture = target;
  RunFrames(1);
  EXPECT_TRUE(Near(At(26 - 8, 84 - 8), Color32(255, 0, 255, 255)));
  EXPECT_TRUE(Near(At(26 - 2, 84 + 2), Color32(255, 0, 0, 255)));
}

TEST_F(FrameRendererTest, LineComponentsDrawInTheWorldAndOnTheirCanvas) {
  // A 3D line across the middle, red then blue; a UI line along the lower part of the canvas.
  auto track = std::make_shared<Polyline>("track", std::vector<Vector3>{{-5, 0, 0}, {0, 0, 0}, {5, 0, 0}}, 4.0f);
  track->SetColors({Color(1, 0, 0, 1), Color(0, 0, 1, 1)});
  track->Draw();
  Canvas* canvas = MakeCanvas();
  RectTransform* holder = Box(canvas->transform(), "ground track", {0, -300}, {1600, 200});
  auto* ui = holder->gameObject()->AddComponent<UILine>();
  ui->lineWidth = 40;
  ui->line().points2D() = {{-800, 0}, {800, 0}};
  ui->line().SetColor(Color(0, 1, 0, 1));
  ui->line().Draw();

  RunFrames(1);
  EXPECT_TRUE(Near(At(60, 54), Color32(255, 0, 0, 255)));
  EXPECT_TRUE(Near(At(130, 54), Color32(0, 0, 255, 255)));
  EXPECT_TRUE(Near(At(96, 24), Color32(0, 255, 0, 255))) << "the UI line, 300 reference pixels below the centre";
  EXPECT_TRUE(Near(At(96, 80), Color32(0, 0, 128, 255))) << "nothing elsewhere";

  // Hidden lines draw nothing; a line for another camera neither.
  track->active = false;
  ui->line().active = false;
  RunFrames(1);
  EXPECT_TRUE(Near(At(60, 54), Color32(0, 0, 128, 255)));
  EXPECT_TRUE(Near(At(96, 24), Color32(0, 0, 128, 255)));
  track->active = true;
  auto* other = GameObject::Create("other")->AddComponent<Camera>();
  other->SetEnabled(false);
  Polyline::SetCamera3D(other);
  RunFrames(1);
  EXPECT_TRUE(Near(At(60, 54), Color32(0, 0, 128, 255)));
  Polyline::SetCamera3D(nullptr);
  Polyline::Destroy(track);
}

TEST_F(FrameRendererTest, AMirrorEffectFlipsItsObjectsGraphicsAboutThePivot) {
  Canvas* canvas = MakeCanvas();
  // A two-texel picture, left red and right blue, in a rectangle whose pivot is its left edge.
  RectTransform* rt = Box(canvas->transform(), "icon", {0, 0}, {400, 200});
  rt->SetPivot({0, 0.5f});
  auto* raw = rt->gameObject()->AddComponent<RawImage>();
  raw->texture = Pixels(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
  RunFrames(1);
  EXPECT_TRUE(Near(At(96 + 5, 54), Color32(255, 0, 0, 255)));
  EXPECT_TRUE(Near(At(96 + 35, 54), Color32(0, 0, 255, 255)));
  auto* mirror = rt->gameObject()->AddComponent<UIMirror>();
  mirror->horizontal = true;
  RunFrames(1);
  EXPECT_TRUE(Near(At(96 - 5, 54), Color32(255, 0, 0, 255))) << "flipped to the pivot's left";
  EXPECT_TRUE(Near(At(96 - 35, 54), Color32(0, 0, 255, 255)));
  EXPECT_TRUE(Near(At(96 + 35, 54), Color32(0, 0, 128, 255)));
}

TEST_F(FrameRendererTest, TextsDrawTheirGlyphsInRichTextColours) {
  Canvas* canvas = MakeCanvas();
  auto* text = Box(canvas->transform(), "text", {0, 0}, {1800, 900})->gameObject()->AddComponent<Text>();
  text->fontSize = 400;
  text->alignment = TextAnchor::MiddleCenter;
  text->text = "<color=#FF0000>中</color>W";
  text->color = Color(0, 1, 0, 1);
  RunFrames(1);
  int red = 0, green = 0;
  for (int y = 0; y < 108; ++y)
    for (int x = 0; x < 192; ++x) {
      Color32 c = At(x, y);
      red += c.r > 200 && c.g < 50;
      green += c.g > 200 && c.r < 50;
      if (c.r > 200 || c.g > 200) {
        EXPECT_GT(x, 40) << "left of the centred line";
        EXPECT_LT(x, 152) << "right of the centred line";
      }
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(green, 60);
  EXPECT_GT(text->preferredWidth(), 600);
  EXPECT_GT(text->preferredHeight(), 400);
}

// Unchanged texts are laid out once, however many frames draw them; a change of any input lays
// that text out again, and only that one.
TEST_F(FrameRendererTest, TextsAreLaidOutOnlyWhenTheyChange) {
  Canvas* canvas = MakeCanvas();
  std::vector<Text*> texts;
  for (int i = 0; i < 3; ++i) {
    auto* text = Box(canvas->transform(), "text", {0, 300.0f - 300 * i}, {1600, 250})->gameObject()->AddComponent<Text>();
    text->fontSize = 120;
    text->text = "line " + std::to_string(i);
    texts.push_back(text);
  }
  RunFrames(1);
  const uint64_t first = text_draw::LayoutCount();
  RunFrames(5);
  EXPECT_EQ(text_draw::LayoutCount(), first) << "five unchanged frames";
  const std::vector<std::function<void()>> changes = {
      [&] { texts[0]->text = "other"; },
      [&] { texts[1]->fontSize = 100; },
      [&] { texts[2]->color = Color(1, 0, 0, 1); },
      [&] { texts[0]->GetComponent<RectTransform>()->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 900); },
      [&] { texts[1]->alignment = TextAnchor::MiddleRight; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    const uint64_t before = text_draw::LayoutCount();
    changes[i]();
    RunFrames(3);
    EXPECT_EQ(text_draw::LayoutCount(), before + 1) << "change " << i;
  }
  // What is drawn follows the change: the red text shows red pixels.
  int red = 0;
  for (int y = 0; y < 108; ++y)
    for (int x = 0; x < 192; ++x) red += At(x, y).r > 200 && At(x, y).g < 50;
  EXPECT_GT(red, 10);
}

}  // namespace

// The kept lists against the full walk: after every change to the scene the two draw the same
// pixels with the same calls, and the lists are made again only when the hierarchy changed.
class KeptListsTest : public FrameRendererTest {
 protected:
  struct Frame {
    std::vector<Color32> pixels;
    int drawCalls = 0;
  };
  static Frame Grab() {
    RenderTexture* screen = Graphics::screenBuffer();
    auto* shot = New<Texture2D>(screen->width(), screen->height(), TextureFormat::RGBA32, false);
    shot->ReadPixels(Rect(0, 0, float(screen->width()), float(screen->height())), 0, 0, false);
    Frame f{shot->GetPixels32(), FrameRenderer::lastDrawCalls()};
    Object::DestroyImmediate(shot);
    return f;
  }
  // One frame through the engine (drawn from the kept lists while objects destroyed in it are still
  // pending), then the scene as the frame left it drawn by both ways.
  void ExpectBothPathsAgree(const std::string& step) {
    RunFrames(1);
    FrameRenderer::Render();
    const Frame kept = Grab();
    FrameRenderer::SetFullWalk(true);
    FrameRenderer::Render();
    const Frame walked = Grab();
    FrameRenderer::SetFullWalk(false);
    EXPECT_EQ(kept.drawCalls, walked.drawCalls) << step;
    size_t differing = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i)
      differing += !(kept.pixels[i].r == walked.pixels[i].r && kept.pixels[i].g == walked.pixels[i].g &&
                     kept.pixels[i].b == walked.pixels[i].b && kept.pixels[i].a == walked.pixels[i].a);
    EXPECT_EQ(differing, 0u) << step;
    last = kept;
  }
  void TearDown() override {
    FrameRenderer::SetFullWalk(false);
    FrameRendererTest::TearDown();
  }
  Frame last;
};

// Destroys its object in its first Update, so that the frame still draws it and the next does not.
class SelfDestroyer : public MonoBehaviour {
 public:
  void Update() override { Object::Destroy(gameObject()); }
};

TEST_F(KeptListsTest, ChangesBetweenFramesDrawWhatTheFullWalkDraws) {
  Canvas* canvas = MakeCanvas();
  Transform* root = canvas->transform();
  RectTransform* left = Box(root, "left", {-450, 0}, {700, 800});
  RectTransform* right = Box(root, "right", {450, 0}, {700, 800});
  right->SetPivot({0, 0.5f});
  Fill(left, Color(0.3f, 0.3f, 0.3f, 1));
  left->gameObject()->AddComponent<RectMask2D>();
  auto* mirror = right->gameObject()->AddComponent<UIMirror>();
  std::vector<RectTransform*> items;
  for (int i = 0; i < 6; ++i) {
    RectTransform* item = Box(i % 2 ? right : left, "item", {float(i) * 90 - 300, float(i % 3) * 200 - 200}, {500, 160});
    Fill(item, Color(float(i) / 6, 1 - float(i) / 6, 0.5f, 1));
    items.push_back(item);
  }
  RectTransform* nested = Box(items[0], "nested", {100, 0}, {300, 60});
  nested->SetAnchorMin({0, 0});
  nested->SetAnchorMax({1, 1});
  auto* label = nested->gameObject()->AddComponent<Text>();
  label->text = "卫星 12";
  label->fontSize = 40;
  auto* raw = Box(right, "raw", {200, 300}, {300, 100})->gameObject()->AddComponent<RawImage>();
  raw->texture = Pixels(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
  // Two quads at one depth: the later in the scene's order is what shows.
  Mesh* quad = Mesh::CreateQuad();
  auto* meshes = GameObject::Create("meshes");
  std::vector<Transform*> quads;
  for (Color32 c : {Color32(255, 0, 255, 255), Color32(0, 255, 255, 255)}) {
    auto* go = GameObject::Create("quad");
    go->transform()->SetParent(meshes->transform(), false);
    go->transform()->SetLocalScale(Vector3(30, 30, 1));
    go->AddComponent<MeshFilter>()->SetSharedMesh(quad);
    auto* material = New<Material>("Unlit/Texture");
    material->SetMainTexture(Pixels(1, 1, {c}));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    quads.push_back(go->transform());
  }
  canvas->planeDistance = 5;
  auto* group = items[5]->gameObject()->AddComponent<CanvasGroup>();
  Texture2D* checker = Pixels(4, 4, {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                                     Color32(255, 255, 0, 255), Color32(255, 0, 255, 255), Color32(0, 255, 255, 255),
                                     Color32(255, 255, 255, 255), Color32(0, 0, 0, 255), Color32(128, 0, 0, 255),
                                     Color32(0, 128, 0, 255), Color32(0, 0, 128, 255), Color32(128, 128, 0, 255),
                                     Color32(128, 0, 128, 255), Color32(0, 128, 128, 255), Color32(64, 64, 64, 255),
                                     Color32(200, 100, 50, 255)});
  Sprite* plainSprite = Sprite::Create(checker, Rect(0, 0, 4, 4), {0.5f, 0.5f});
  Sprite* slicedSprite = Sprite::Create(checker, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 100, Vector4(1, 1, 1, 1));
  Image* image0 = items[0]->gameObject()->GetComponent<Image>();
  Image* image5 = items[5]->gameObject()->GetComponent<Image>();

  ExpectBothPathsAgree("first frame");
  const Color32 meshBefore = last.pixels[2];
  const int builds = FrameRenderer::keptListBuilds();
  // Values only: colours, alpha, positions, sizes, flags, activity. The lists stay.
  items[1]->SetAnchoredPosition({-100, 50});
  items[2]->SetSizeDelta({900, 40});
  items[3]->gameObject()->GetComponent<Image>()->color = Color(1, 1, 1, 0.5f);
  mirror->horizontal = true;
  left->gameObject()->GetComponent<RectMask2D>()->SetEnabled(false);
  items[4]->gameObject()->SetActive(false);
  right->SetLocalScale(Vector3(0.5f, 1.5f, 1));
  label->text = "轨道";
  ExpectBothPathsAgree("values changed");
  EXPECT_EQ(FrameRenderer::keptListBuilds(), builds) << "no list is made again for value changes";

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // One value at a time: the quads kept for a graphic must be made again for each (every change
  // shows in the picture, so quads drawn from before it would not match the walk).
  const std::vector<Step> values = {
      {"a colour", [&] { image0->color = Color(0, 0, 1, 1); }},
      {"a sprite", [&] { image0->sprite = plainSprite; }},
      {"a sliced sprite (more quads)", [&] {
         image0->type = Image::Type::Sliced;
         image0->sprite = slicedSprite;
       }},
      {"a rectangle's size", [&] { items[0]->SetSizeDelta({200, 300}); }},
      {"a position", [&] { items[5]->SetAnchoredPosition({60, -120}); }},
      {"a text", [&] { label->text = "卫星 12345"; }},
      {"a canvas group's alpha", [&] { group->alpha = 0.3f; }},
      {"a graphic disabled", [&] { image5->SetEnabled(false); }},
      {"the graphic enabled again", [&] { image5->SetEnabled(true); }},
      {"a raw image's texture rectangle", [&] { raw->uvRect = Rect(0.5f, 0, 0.5f, 1); }},
      {"a graphic's own mirror", [&] { image0->mirrorHorizontal = true; }},
  };
  for (const Step& step : values) {
    const Frame before = last;
    step.change();
    ExpectBothPathsAgree(step.what);
    EXPECT_TRUE(last.pixels != before.pixels) << step.what << " shows";
  }
  EXPECT_EQ(FrameRenderer::keptListBuilds(), builds) << "no list is made again for value changes";
  const std::vector<Step> steps = {
      {"reparented into the mirrored panel", [&] { items[0]->SetParent(right, false); }},
      {"reparented keeping its place in the world", [&] { items[5]->SetParent(items[1], true); }},
      {"a mask added under a mask", [&] { items[0]->gameObject()->AddComponent<RectMask2D>(); }},
      {"the outer mask enabled again", [&] { left->gameObject()->GetComponent<RectMask2D>()->SetEnabled(true); }},
      {"a mirror added", [&] { items[2]->gameObject()->AddComponent<UIMirror>()->horizontal = true; }},
      {"a canvas group added", [&] { right->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.4f; }},
      {"siblings reordered", [&] { items[2]->SetAsFirstSibling(); }},
      {"the mask destroyed at once", [&] { Object::DestroyImmediate(left->gameObject()->GetComponent<RectMask2D>()); }},
      {"a graphic destroyed at once", [&] { Object::DestroyImmediate(raw); }},
      {"a subtree destroyed at the end of the frame", [&] { Object::Destroy(items[3]->gameObject()); }},
      {"an object that destroys itself in its Update",
       [&] {
         RectTransform* doomed = Box(items[1], "doomed", {0, 0}, {200, 200});
         Fill(doomed, Color(1, 1, 0, 1));
         doomed->gameObject()->AddComponent<SelfDestroyer>();
       }},
      {"an object without a rectangle in between", [&] {
         auto* plain = GameObject::Create("plain");
         plain->transform()->SetParent(items[1], false);
         Fill(Box(plain->transform(), "under plain", {0, 0}, {100, 100}), Color(1, 0, 0, 1));
       }},
      {"the panel activated again", [&] { items[4]->gameObject()->SetActive(true); }},
      {"the mesh order swapped", [&] { quads[1]->SetAsFirstSibling(); }},
  };
  for (const Step& step : steps) {
    const int before = FrameRenderer::keptListBuilds();
    step.change();
    ExpectBothPathsAgree(step.what);
    if (std::string(step.what) != "the panel activated again" && std::string(step.what) != "the outer mask enabled again")
      EXPECT_GT(FrameRenderer::keptListBuilds(), before) << step.what;
  }
  EXPECT_NE(last.pixels[2], meshBefore) << "the other quad is in front after the swap";
  EXPECT_EQ(Object::FindObjectsOfType<SelfDestroyer>().size(), 0u);
}
