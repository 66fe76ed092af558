/*
 * Shows an error text and a profile text in two panels on a canvas drawn over the app. ShowError
 * and ShowProfile store their text and call Apply, which has Ensure build the objects when they
 * are missing and then fills and shows or hides both panels. The texts are kept in the
 * ToolOverlay, not only in the scene objects, so a canvas that has been destroyed is rebuilt with
 * its contents at the next call.
 */
#include "app/Overlay.h"

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vantaro::app {
namespace {

// A rectangle under `parent` between the anchors, `inset` reference pixels in from their edges.
engine::RectTransform* OverlayRect(const char* name, engine::Transform* parent, engine::Vector2 min, engine::Vector2 max,
                                   float inset) {
  auto* rect = engine::GameObject::Create(name)->AddComponent<engine::RectTransform>();
  rect->SetParent(parent, false);
  rect->SetAnchorMin(min);
  rect->SetAnchorMax(max);
  // The upper-right offset is negative because it is measured from the maximum anchor: an inset of
  // 12 gives (12, 12) and (-12, -12).
  rect->SetOffsetMin(engine::Vector2(inset, inset));
  rect->SetOffsetMax(engine::Vector2(-inset, -inset));
  return rect;
}

engine::Text* OverlayPanel(engine::Transform* parent, const char* name, engine::Vector2 min, engine::Vector2 max,
                           engine::Color color, int fontSize, engine::Ref<engine::GameObject>& panel) {
  engine::RectTransform* rect = OverlayRect(name, parent, min, max, 12);
  auto* image = rect->gameObject()->AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = false;
  engine::RectTransform* inner = OverlayRect("text", rect, engine::Vector2(0, 0), engine::Vector2(1, 1), 16);
  auto* text = inner->gameObject()->AddComponent<engine::Text>();
  text->fontSize = fontSize;
  text->color = engine::Color(1, 1, 1, 1);
  text->alignment = engine::TextAnchor::UpperLeft;
  // Error messages and tracebacks may contain angle brackets, which have to appear as written.
  text->supportRichText = false;
  text->raycastTarget = false;
  // The outer object goes back to the caller, so switching it off hides the background and the
  // text together.
  panel = engine::Ref<engine::GameObject>(rect->gameObject());
  return text;
}

}  // namespace

void ToolOverlay::Ensure() {
  if (root_.get() != nullptr && errorText_.get() != nullptr && profileText_.get() != nullptr) return;
  // The root can outlive one of its texts; removing it first keeps a second canvas from appearing
  // beside it.
  if (engine::GameObject* stale = root_.get()) engine::Object::DestroyImmediate(stale);
  auto* go = engine::GameObject::Create(kObjectName);
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  canvas->sortingOrder = 32767;
  auto* scaler = go->AddComponent<engine::CanvasScaler>();
  scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  engine::Object::DontDestroyOnLoad(go);
  root_ = engine::Ref<engine::GameObject>(go);
  errorText_ = engine::Ref<engine::Text>(OverlayPanel(go->transform(), "error", engine::Vector2(0, 0.35f),
                                                      engine::Vector2(1, 1), engine::Color(0.45f, 0.05f, 0.06f, 0.94f),
                                                      26, errorPanel_));
  profileText_ = engine::Ref<engine::Text>(OverlayPanel(go->transform(), "profile", engine::Vector2(0, 0.72f),
                                                        engine::Vector2(0.34f, 1), engine::Color(0, 0, 0, 0.78f), 24,
                                                        profilePanel_));
}

void ToolOverlay::Apply() {
  // A run that never shows anything gets no canvas. Once one exists, empty texts go on to the code
  // below, which hides the panels.
  if (error_.empty() && profile_.empty() && root_.get() == nullptr) return;
  Ensure();
  errorText_->text = error_;
  profileText_->text = profile_;
  errorPanel_->SetActive(!error_.empty());
  profilePanel_->SetActive(!profile_.empty());
}

void ToolOverlay::ShowError(const std::string& text) {
  error_ = text;
  Apply();
}

void ToolOverlay::ShowProfile(const std::string& text) {
  profile_ = text;
  Apply();
}

}  // namespace vantaro::app
