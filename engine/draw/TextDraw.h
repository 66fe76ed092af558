#pragma once
// Turns a Text into glyph quads in its rectangle's local space, with the font atlas they sample.
#include <cstdint>
#include <functional>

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

// The glyphs of `text` in `rect`: laid out again only when the text, its font, its settings, the
// rectangle's size or the colour changed since it was last drawn, or the font's atlas was made anew.
void Emit(const Text& text, const Rect& rect, const Color& color,
          const std::function<void(const Texture* atlas, const GlyphQuad& quad)>& emit);

// How many layouts Emit has made so far (for tests: unchanged texts are not laid out again).
uint64_t LayoutCount();

}  // namespace text_draw
}  // namespace engine
