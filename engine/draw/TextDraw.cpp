/*
 * Turns a Text into coloured, textured quads, one per placed glyph, and passes them to a sink.
 * CurrentLayout keeps the last layout on the Text itself and lays out again only when an input
 * differs. Glyph positions are relative to the rectangle's minimum corner and only the rectangle's
 * size is an input, so moving the rectangle reuses the layout. A caller may do both steps in one
 * Emit, or hold a Prepared in between, whose shared pointer keeps that layout alive even after the
 * Text has moved on to a newer one.
 */
#include "engine/draw/TextDraw.h"

#include "engine/asset/Texture2D.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine {

struct Text::DrawnLayout {
  std::string text;
  const FontFace* face = nullptr;
  int atlasId = 0;
  TextSettings settings;
  TextLayoutResult layout;
};

namespace text_draw {
namespace {

uint64_t g_layouts = 0;

// Exact comparison: any change of an input is a change of the layout.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.bold == b.bold && a.italic == b.italic && a.lineSpacing == b.lineSpacing &&
         a.alignment == b.alignment && a.wrap == b.wrap && a.truncate == b.truncate && a.bestFit == b.bestFit &&
         a.minSize == b.minSize && a.maxSize == b.maxSize && a.richText == b.richText && a.color.r == b.color.r &&
         a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
         a.extents.x == b.extents.x && a.extents.y == b.extents.y;
}

}  // namespace

uint64_t LayoutCount() { return g_layouts; }

namespace {

// The text's layout, made again when needed; null when it draws nothing.
const Text::DrawnLayout* CurrentLayout(const Text& text, const Rect& rect, const Color& color, const Texture2D*& atlasOut) {
  // These early returns leave atlasOut unset, so a caller must test the returned layout before it
  // uses the atlas.
  if (text.text.empty()) return nullptr;
  const Font* font = text.font.get();
  FontFace* face = FontFace::Named(font ? font->name() : std::string_view());
  if (face == nullptr) return nullptr;
  const TextSettings settings = text.layoutSettings(rect.size(), color);
  // The atlas first: made anew (after an engine shutdown) it no longer holds the cached glyphs.
  const Texture2D* atlas = face->atlas();
  std::shared_ptr<Text::DrawnLayout>& drawn = text.drawnLayout;
  // The null test has to come first because the other tests read through the pointer; the string
  // comparison, the one that can be long, comes last.
  if (!drawn || drawn->face != face || drawn->atlasId != atlas->GetInstanceID() ||
      !SameSettings(drawn->settings, settings) || drawn->text != text.text) {
    // Filled as a new object instead of changing the cached one: a Prepared may still hold the old
    // layout, and the new address is what shows its holder that the glyphs changed.
    auto made = std::make_shared<Text::DrawnLayout>();
    made->layout = LayoutText(*face, text.text, settings);
    ++g_layouts;
    made->text = text.text;
    made->face = face;
    made->settings = settings;
    // Laying out may have grown the atlas; it is the same texture.
    atlas = face->atlas();
    made->atlasId = atlas->GetInstanceID();
    drawn = std::move(made);
  }
  atlasOut = atlas;
  return drawn.get();
}

void EmitLayout(const Text::DrawnLayout* drawn, const Texture* atlas, const Rect& rect, const GlyphSink& emit) {
  if (drawn == nullptr) return;
  const TextLayoutResult& layout = drawn->layout;
  const float w = float(atlas->width()), h = float(atlas->height());
  for (const PlacedGlyph& g : layout.glyphs) {
    GlyphQuad q;
    q.x0 = rect.xMin() + g.x0, q.x1 = rect.xMin() + g.x1;
    q.y0 = rect.yMin() + g.y0, q.y1 = rect.yMin() + g.y1;
    // Divided by the atlas size at emit time and not stored, so a cached layout stays right after
    // the atlas grows. A glyph 16 wide at atlasX 64 spans 0.25 to 0.3125 in an atlas 256 wide, and
    // 0.125 to 0.15625 once it is 512 wide.
    q.u0 = float(g.atlasX) / w, q.u1 = float(g.atlasX + g.width) / w;
    q.v0 = float(g.atlasY) / h, q.v1 = float(g.atlasY + g.height) / h;
    q.color = g.color;
    if (g.italic) {
      // A slant of about 12 degrees about the baseline.
      constexpr float kSlant = 0.21f;
      // With the top edge 10 above the baseline and the bottom edge 2 below it, the top moves by
      // 2.1 and the bottom by -0.42, so points on the baseline stay put.
      q.shearBottom = (g.y0 - g.baseline) * kSlant;
      q.shearTop = (g.y1 - g.baseline) * kSlant;
    }
    emit(atlas, q);
  }
}

}  // namespace

Prepared Prepare(const Text& text, const Rect& rect, const Color& color) {
  const Texture2D* atlas = nullptr;
  if (CurrentLayout(text, rect, color, atlas) == nullptr) return {};
  return {text.drawnLayout, atlas};
}

void Emit(const Prepared& prepared, const Rect& rect, const GlyphSink& emit) {
  // The cast is unchecked: a non-null layout must be one that Prepare returned.
  EmitLayout(static_cast<const Text::DrawnLayout*>(prepared.layout.get()), prepared.atlas, rect, emit);
}

void Emit(const Text& text, const Rect& rect, const Color& color, const GlyphSink& emit) {
  const Texture2D* atlas = nullptr;
  const Text::DrawnLayout* drawn = CurrentLayout(text, rect, color, atlas);
  EmitLayout(drawn, atlas, rect, emit);
}

}  // namespace text_draw
}  // namespace engine
