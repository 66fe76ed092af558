#pragma once
// TextLayout: places the glyphs of a text in a rectangle as a UI text shows it: font size, line
// spacing, the nine alignments, horizontal wrap or overflow, vertical truncate or overflow, best
// fit between a smallest and a largest size, and rich-text tags:
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=name> <size=N> <b> <i> and their closing tags.
// A tag without its closing tag, or one it does not know, stays in the text as plain characters.
// Sizes are in the rectangle's units, which are the glyphs' pixels.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class FontFace;
class Texture2D;

struct TextSettings {
  int fontSize = 14;
  bool bold = false;
  bool italic = false;
  float lineSpacing = 1.0f;
  int alignment = 0;  // 0..8: upper, middle, lower rows of left, centre, right
  bool wrap = true;
  bool truncate = true;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  bool richText = true;
  Color color = Color::white();
  Vector2 extents;  // the rectangle's size
};

struct PlacedGlyph {
  float x0, y0, x1, y1;  // from the rectangle's lower-left corner
  int atlasX, atlasY, width, height;
  Color color;
  bool italic = false;  // drawn sheared about its baseline
  float baseline = 0;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  int fontSize = 0;      // the size used (best fit may change it)
  int lineCount = 0;     // lines shown
  float width = 0;       // widest shown line
  float height = 0;      // of the lines shown
};

// The characters of `text` with their rich-text styles resolved (tags removed).
struct StyledChar {
  char32_t code;
  Color color;
  int size;  // 0: the text's size
  bool bold, italic;
};
std::vector<StyledChar> ParseRichText(std::string_view utf8, bool richText, const Color& color);

TextLayoutResult LayoutText(FontFace& face, std::string_view utf8, const TextSettings& settings);

// The size the text wants: its widest line unwrapped, and its height wrapped at `extents.x`
// (unwrapped when settings.wrap is off).
Vector2 PreferredTextSize(FontFace& face, std::string_view utf8, const TextSettings& settings);

}  // namespace engine
