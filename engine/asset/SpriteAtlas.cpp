/*
 * Keeps references to sprites in the order they were added and answers lookups by scanning that
 * list, passing over entries whose sprite has been destroyed.
 */
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/SceneSources.h"

#include <algorithm>

#include "engine/asset/Sprite.h"

namespace engine {
namespace {
// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksSpriteAtlas = detail::InstallSceneHooks();
}  // namespace

void SpriteAtlas::Add(Sprite* sprite) {
  if (sprite) sprites_.emplace_back(sprite);
}

// When two live sprites share a name, the one added first is returned.
Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
  for (const Ref<Sprite>& ref : sprites_) {
    Sprite* sprite = ref.get();
    if (sprite && sprite->name() == name) return sprite;
  }
  return nullptr;
}

std::vector<Sprite*> SpriteAtlas::GetSprites() const {
  std::vector<Sprite*> out;
  for (const Ref<Sprite>& ref : sprites_)
    if (Sprite* sprite = ref.get()) out.push_back(sprite);
  return out;
}

// Dead entries stay in sprites_, so its size could exceed this count.
int SpriteAtlas::spriteCount() const { return int(GetSprites().size()); }

}  // namespace engine
