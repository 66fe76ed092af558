/*
 * Builds sprites from a texture and a pixel rectangle. Create checks its arguments and logs the
 * reason for a refusal, while the constructor stores what it is given, so code calling it directly
 * must bring valid values.
 */
#include "engine/asset/Sprite.h"
#include "engine/asset/SceneSources.h"

#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksSprite = detail::InstallSceneHooks();
}  // namespace

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                       const Vector4& border) {
  if (texture == nullptr) {
    Log::Error("Sprite.Create: no texture");
    return nullptr;
  }
  // Touching the far edge is allowed: in a texture 64 wide, x = 60 with width 4 ends at 64 and
  // passes, width 5 does not.
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.xMax() > float(texture->width()) || rect.yMax() > float(texture->height())) {
    Log::Error("Sprite.Create: rectangle " + rect.ToString() + " lies outside texture '" + texture->name() +
               "' (" + std::to_string(texture->width()) + "x" + std::to_string(texture->height()) + ")");
    return nullptr;
  }
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(pixelsPerUnit > 0)) {
    Log::Error("Sprite.Create: pixels per unit must be positive");
    return nullptr;
  }
  auto* sprite = New<Sprite>(texture, rect, pivot, pixelsPerUnit, border);
  sprite->SetName(texture->name());
  return sprite;
}

Sprite::Sprite(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
               const Vector4& border)
    : texture_(texture), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit), border_(border) {}

Texture2D* Sprite::texture() const { return texture_.get(); }

Rect Sprite::uvRect() const {
  Texture2D* texture = texture_.get();
  if (texture == nullptr) return {};
  float w = float(texture->width()), h = float(texture->height());
  // For a 64x64 texture, the rectangle (32, 0, 32, 64) becomes (0.5, 0, 0.5, 1).
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

Object* Sprite::CloneObject() const {
  // Goes past Create, so nothing is checked again, and the copy refers to the same texture.
  auto* copy = New<Sprite>(texture_.get(), rect_, pivot_, pixelsPerUnit_, border_);
  copy->SetName(name());
  return copy;
}

}  // namespace engine
