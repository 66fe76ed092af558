#pragma once
// Turns a Text into glyph quads in its rectangle's local space, with the font atlas they sample.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Text;
class Texture;

namespace text_draw {

struct GlyphQuad {
  float x0, y0, x1, y1;  // local rectangle units
  float u0, v0, u1, v1;
  Color color;  // the text's colour, or its rich-text colour
  float shearBottom = 0, shearTop = 0;  // italic: x offsets of the bottom and top edges
};

using GlyphSink = std::function<void(const Texture* atlas, const GlyphQuad& quad)>;

// A text's current layout and the atlas its glyphs sample. The same layout object stays while
// nothing it depends on changed (so its address tells a caller that the glyphs are the same),
// except that the atlas may have grown, which moves their texture coordinates.
struct Prepared {
  std::shared_ptr<const void> layout;  // null: nothing to draw
  const Texture* atlas = nullptr;
};

// Lays `text` out in `rect` again only when the text, its font, its settings, the rectangle's
// size or the colour changed since it was last drawn, or the font's atlas was made anew.
Prepared Prepare(const Text& text, const Rect& rect, const Color& color);
// The glyphs of a prepared layout in `rect`.
void Emit(const Prepared& prepared, const Rect& rect, const GlyphSink& emit);
// Both of the above.
void Emit(const Text& text, const Rect& rect, const Color& color, const GlyphSink& emit);

// How many layouts Emit has made so far (for tests: unchanged texts are not laid out again).
uint64_t LayoutCount();

}  // namespace text_draw
}  // namespace engine
