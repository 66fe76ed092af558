/*
 * Lays out a text for a rectangle and passes each placed glyph to a callback as a quad with atlas
 * texture coordinates. An empty string, or a font without a face, emits nothing.
 */
#include "engine/draw/TextDraw.h"

#include "engine/asset/Texture2D.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine::text_draw {

void Emit(const Text& text, const Rect& rect, const Color& color,
          const std::function<void(const Texture* atlas, const GlyphQuad& quad)>& emit) {
  if (text.text.empty()) return;
  const Font* font = text.font.get();
  FontFace* face = FontFace::Named(font ? font->name() : std::string_view());
  if (face == nullptr) return;
  const TextLayoutResult layout = LayoutText(*face, text.text, text.layoutSettings(rect.size(), color));
  const Texture2D* atlas = face->atlas();
  const float w = float(atlas->width()), h = float(atlas->height());
  for (const PlacedGlyph& g : layout.glyphs) {
    GlyphQuad q;
    q.x0 = rect.xMin() + g.x0, q.x1 = rect.xMin() + g.x1;
    q.y0 = rect.yMin() + g.y0, q.y1 = rect.yMin() + g.y1;
    // Texel positions become fractions of the atlas: a glyph at x 64, 16 wide, in a 256 wide atlas
    // spans u 0.25 to 0.3125.
    q.u0 = float(g.atlasX) / w, q.u1 = float(g.atlasX + g.width) / w;
    q.v0 = float(g.atlasY) / h, q.v1 = float(g.atlasY + g.height) / h;
    q.color = g.color;
    if (g.italic) {
      // A slant of about 12 degrees about the baseline.
      constexpr float kSlant = 0.21f;
      // Offsets grow with distance from the baseline: 10 units above gives 2.1, 5 below gives
      // -1.05.
      q.shearBottom = (g.y0 - g.baseline) * kSlant;
      q.shearTop = (g.y1 - g.baseline) * kSlant;
    }
    emit(atlas, q);
  }
}

}  // namespace engine::text_draw
