#pragma once
// SpriteAtlas: named sprites cut from one or more textures.
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace engine {

class Sprite;

class SpriteAtlas final : public Object {
 public:
  SpriteAtlas() = default;

  // Adds a sprite. The atlas does not own it: an atlas loaded as an asset and its sprites are
  // owned together by the bundle or store that loaded them.
  void Add(Sprite* sprite);
  // The sprite of that name (the atlas's own object, not a copy); null when there is none.
  Sprite* GetSprite(std::string_view name) const;
  // Every live sprite, in the order added.
  std::vector<Sprite*> GetSprites() const;
  int spriteCount() const;

 private:
  std::vector<Ref<Sprite>> sprites_;
};

}  // namespace engine
