#pragma once
// Font: a typeface by name, as texts refer to it. Glyphs and measuring come with the text
// renderer; until then a font is its name and its default size.
#include <string>

#include "engine/object/Object.h"

namespace engine {

class Font final : public Object {
 public:
  explicit Font(std::string name = "Arial", int size = 14) : Object(std::move(name)), fontSize_(size) {}
  int fontSize() const { return fontSize_; }
  Object* CloneObject() const override;

 private:
  int fontSize_;
};

// Lets bundles and the built-in store hold fonts (.ttf, .otf, .ttc): loading one registers its face
// under the asset's name, and texts whose font is that asset draw with it.
void InstallFontAssets();

}  // namespace engine
