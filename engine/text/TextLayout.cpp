/*
 * Turns a string with optional rich text tags into glyph rectangles placed inside given extents.
 * ParseRichText resolves the tags into one style per character, Measure computes advances and
 * breaks the characters into lines, and LayoutText chooses the font size, aligns the lines and
 * emits the quads. PreferredTextSize uses the same first two steps to report the space wanted.
 * Coordinates start at the bottom-left with y upward, so lines are placed from a falling top edge.
 * Sizes, kerning and glyph places all come from the FontFace.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/text/FontFace.h"

namespace engine {
namespace {

enum class TagKind { Color, Size, Bold, Italic };

struct Tag {
  size_t begin = 0, end = 0;  // byte range of the tag in the text
  TagKind kind = TagKind::Bold;
  bool closing = false;
  Color color;
  int size = 0;
  // Set on both halves of a pair; tags without it are dropped from the list and their characters
  // appear as text.
  bool matched = false;
};

bool NamedColor(std::string_view name, Color& out) {
  struct Entry {
    const char* name;
    Color color;
  };
  static const Entry entries[] = {
      {"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},          {"aqua", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.647f, 0, 1}},  {"purple", {0.5f, 0, 0.5f, 1}},  {"brown", {0.647f, 0.165f, 0.165f, 1}},
      {"navy", {0, 0, 0.5f, 1}},      {"silver", {0.753f, 0.753f, 0.753f, 1}}};
  // The comparison is exact, so "Red" is not found.
  for (const Entry& e : entries)
    if (name == e.name) {
      out = e.color;
      return true;
    }
  return false;
}

bool HexColor(std::string_view hex, Color& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 255 for the six-digit form: FF8000 gives red 1, green 128/255, blue 0 and
  // alpha 1.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    auto [p, ec] = std::from_chars(hex.data() + i * 2, hex.data() + i * 2 + 2, v[i], 16);
    // Both digits must be consumed; "1G" parses as 1 but stops early and is refused.
    if (ec != std::errc() || p != hex.data() + i * 2 + 2) return false;
  }
  out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
  return true;
}

// The tag starting at text[at] ('<'), if it is one of the known forms.
bool ParseTag(std::string_view text, size_t at, Tag& tag) {
  // A tag runs to the first '>'. Without one, or with an unknown body, the '<' is ordinary text.
  size_t close = text.find('>', at);
  if (close == std::string_view::npos) return false;
  std::string_view body = text.substr(at + 1, close - at - 1);
  tag = Tag{};
  tag.begin = at;
  tag.end = close + 1;
  if (!body.empty() && body[0] == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  if (body == "b") tag.kind = TagKind::Bold;
  else if (body == "i") tag.kind = TagKind::Italic;
  else if (body == "color" && tag.closing) tag.kind = TagKind::Color;
  else if (body == "size" && tag.closing) tag.kind = TagKind::Size;
  else if (!tag.closing && body.starts_with("color=")) {
    tag.kind = TagKind::Color;
    std::string_view value = body.substr(6);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.starts_with('#') ? !HexColor(value.substr(1), tag.color) : !NamedColor(value, tag.color)) return false;
  } else if (!tag.closing && body.starts_with("size=")) {
    tag.kind = TagKind::Size;
    std::string_view value = body.substr(5);
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), tag.size);
    // The whole value must be a number from 1 to 1000, so "12px" makes the tag plain text.
    if (ec != std::errc() || p != value.data() + value.size() || tag.size <= 0 || tag.size > 1000) return false;
  } else {
    return false;
  }
  return true;
}

// CJK, Hangul and fullwidth characters, which are written without spaces, so a line may break on
// either side of them.
bool IsBreakableScript(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

struct Line {
  size_t begin = 0, end = 0;  // chars [begin, end)
  float width = 0;
  float height = 0;
  float ascender = 0;
};

// advance runs parallel to chars, and the lines divide chars into consecutive ranges without gaps.
// A newline belongs to the line it ends and has advance 0.
struct Measured {
  std::vector<StyledChar> chars;
  std::vector<float> advance;
  std::vector<Line> lines;
  float totalHeight = 0;
  float widest = 0;
};

// Size 0 means no size tag applies. Tagged sizes are absolute and do not follow the base size that
// best fit tries.
int SizeOf(const StyledChar& c, int base) { return c.size > 0 ? c.size : base; }

Measured Measure(FontFace& face, std::vector<StyledChar> chars, int base, const TextSettings& s, float wrapWidth) {
  Measured m;
  m.chars = std::move(chars);
  m.advance.resize(m.chars.size());
  for (size_t i = 0; i < m.chars.size(); ++i) {
    const StyledChar& c = m.chars[i];
    if (c.code == U'\n') continue;
    const int size = SizeOf(c, base);
    m.advance[i] = face.GetGlyph(c.code, size, {c.bold || s.bold, false}).advance;
    // Kerning is looked up at one size, so a pair of different sizes gets none.
    if (i + 1 < m.chars.size() && SizeOf(m.chars[i + 1], base) == size)
      m.advance[i] += face.Kerning(c.code, m.chars[i + 1].code, size);
  }
  auto finish = [&](size_t begin, size_t end) {
    Line line{begin, end};
    // Trailing spaces take no room at the line's end.
    size_t last = end;
    while (last > begin && (m.chars[last - 1].code == U' ' || m.chars[last - 1].code == U'\n')) --last;
    for (size_t i = begin; i < last; ++i) line.width += m.advance[i];
    // Starting from the base size means smaller tagged text does not lower the line, while larger
    // text raises it.
    int tallest = base;
    for (size_t i = begin; i < end; ++i)
      if (m.chars[i].code != U'\n') tallest = std::max(tallest, SizeOf(m.chars[i], base));
    if (begin == end || (end == begin + 1 && m.chars[begin].code == U'\n')) tallest = base;
    line.height = face.LineHeight(tallest) * s.lineSpacing;
    line.ascender = face.Ascender(tallest);
    m.lines.push_back(line);
  };
  size_t begin = 0;
  float x = 0;
  size_t breakAt = 0;  // a break opportunity after this many chars (0: none yet)
  for (size_t i = 0; i < m.chars.size(); ++i) {
    const char32_t code = m.chars[i].code;
    if (code == U'\n') {
      finish(begin, i + 1);
      begin = i + 1;
      x = 0;
      breakAt = 0;
      continue;
    }
    // Requiring i > begin gives every line at least one character, even when the width is less
    // than one glyph. Spaces do not trigger a wrap. With advances of 10 and a width of 50, "aaa
    // bbb" overflows at the second b (60 > 50) and is cut after the space, at index 4.
    if (s.wrap && i > begin && code != U' ' && x + m.advance[i] > wrapWidth + 1e-3f) {
      // A word with no break opportunity since the line began is split right before the character
      // that overflows.
      size_t cut = breakAt > begin ? breakAt : i;
      if (IsBreakableScript(code)) cut = i;
      finish(begin, cut);
      begin = cut;
      x = 0;
      // Characters carried over to the new line already use room there; in the example above x
      // restarts at 10 for the first b.
      for (size_t k = begin; k < i; ++k) x += m.advance[k];
      breakAt = 0;
    }
    x += m.advance[i];
    if (code == U' ' || IsBreakableScript(code)) breakAt = i + 1;
    // Lets a line also break between a Latin word and a following CJK character.
    if (i + 1 < m.chars.size() && IsBreakableScript(m.chars[i + 1].code)) breakAt = i + 1;
  }
  // Empty text still makes one line and "a\n" makes two, so both have a height.
  if (begin < m.chars.size() || m.chars.empty() || m.chars.back().code == U'\n') finish(begin, m.chars.size());
  for (const Line& l : m.lines) {
    m.totalHeight += l.height;
    m.widest = std::max(m.widest, l.width);
  }
  return m;
}

// Widths are checked even with wrapping on, since a single glyph wider than the extents still gets
// its own line. The small slack absorbs float rounding.
bool Fits(const Measured& m, const TextSettings& s) {
  return m.totalHeight <= s.extents.y + 1e-3f && (s.wrap ? true : m.widest <= s.extents.x + 1e-3f) &&
         std::all_of(m.lines.begin(), m.lines.end(), [&](const Line& l) { return l.width <= s.extents.x + 1e-3f; });
}

}  // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, bool richText, const Color& color) {
  std::vector<Tag> tags;
  if (richText) {
    std::vector<size_t> open;  // indices into tags
    // After a failed parse the search goes on from the next byte, so in "<<b>" the second '<' is
    // still recognised.
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
      Tag tag;
      if (!ParseTag(text, at, tag)) continue;
      tags.push_back(tag);
      if (!tag.closing) {
        open.push_back(tags.size() - 1);
        continue;
      }
      // Closes the nearest open tag of its kind; tags opened inside it and left open stay text.
      for (size_t k = open.size(); k-- > 0;) {
        if (tags[open[k]].kind != tag.kind) continue;
        tags[open[k]].matched = true;
        tags.back().matched = true;
        open.resize(k);
        break;
      }
      at = tag.end - 1;
    }
    // The remaining tags are in text order and properly nested, so one forward index and a style
    // stack are enough below.
    std::erase_if(tags, [](const Tag& t) { return !t.matched; });
  }
  struct Style {
    Color color;
    int size;
    bool bold, italic;
  };
  std::vector<Style> stack{{color, 0, false, false}};
  std::vector<StyledChar> out;
  size_t next = 0;
  for (size_t here = 0; here < text.size();) {
    // One code point at a time, so tag byte ranges can be skipped.
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[here]);
    if (lead >= 0xC0) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::u32string one = DecodeUtf8(text.substr(here, std::min(length, text.size() - here)));
    // A broken sequence decodes to several characters; then only its first byte is taken, as
    // U+FFFD, and the rest is read again. E4 followed by 'A' therefore keeps the 'A'.
    if (one.size() != 1) length = 1;
    const char32_t code = one.size() == 1 ? one[0] : U'\uFFFD';
    const size_t byte = here + length;
    if (next < tags.size() && here >= tags[next].begin) {
      const Tag& tag = tags[next];
      // The style changes at the tag's first byte; its other bytes are just skipped until tag.end
      // is reached.
      if (here == tag.begin) {
        if (tag.closing) {
          if (stack.size() > 1) stack.pop_back();
        } else {
          Style s = stack.back();
          // Alpha is multiplied by the base colour's, so fading the whole text fades tagged parts
          // too: 0.5 on 0.5 gives 0.25.
          if (tag.kind == TagKind::Color) s.color = Color(tag.color.r, tag.color.g, tag.color.b, tag.color.a * color.a);
          if (tag.kind == TagKind::Size) s.size = tag.size;
          if (tag.kind == TagKind::Bold) s.bold = true;
          if (tag.kind == TagKind::Italic) s.italic = true;
          stack.push_back(s);
        }
      }
      if (byte >= tag.end) ++next;
      here = byte;
      continue;
    }
    const Style& s = stack.back();
    out.push_back({code, s.color, s.size, s.bold, s.italic});
    here = byte;
  }
  return out;
}

TextLayoutResult LayoutText(FontFace& face, std::string_view utf8, const TextSettings& s) {
  TextLayoutResult result;
  std::vector<StyledChar> chars = ParseRichText(utf8, s.richText, s.color);
  int size = std::max(1, s.fontSize);
  Measured m;
  if (s.bestFit) {
    // The largest size in range that fits; the smallest when none does.
    int lo = std::max(1, s.minSize), hi = std::max(lo, s.maxSize);
    // Measured before the search so that a layout at the smallest size exists if no larger one
    // fits.
    m = Measure(face, chars, lo, s, s.extents.x);
    size = lo;
    while (lo < hi) {
      // Rounding up keeps the search moving: with lo 10 and hi 11, mid is 11, whereas rounding
      // down would give 10 again and loop forever on a fit. The search assumes that sizes below a
      // fitting one also fit.
      int mid = (lo + hi + 1) / 2;
      Measured trial = Measure(face, chars, mid, s, s.extents.x);
      if (Fits(trial, s)) {
        lo = mid;
        size = mid;
        m = std::move(trial);
      } else {
        hi = mid - 1;
      }
    }
  } else {
    m = Measure(face, std::move(chars), size, s, s.extents.x);
  }
  result.fontSize = size;
  size_t shown = m.lines.size();
  if (s.truncate) {
    float used = 0;
    shown = 0;
    for (const Line& l : m.lines) {
      // Only whole lines are kept: with a height of 50 and lines of 20, two are shown. A first
      // line that is too tall leaves none.
      if (used + l.height > s.extents.y + 1e-3f) break;
      used += l.height;
      ++shown;
    }
  }
  // Only shown lines count, so alignment and the reported height follow what is visible.
  float total = 0;
  for (size_t i = 0; i < shown; ++i) total += m.lines[i].height;
  // Alignment counts in reading order from the top-left: 5 gives row 1 and column 2, middle right.
  // Values outside 0 to 8 are clamped.
  const int row = std::clamp(s.alignment, 0, 8) / 3, column = std::clamp(s.alignment, 0, 8) % 3;
  // With extents of 100 and a total of 40, the top edge is 100 for the upper row, 70 for the
  // middle and 40 for the lower.
  float top = row == 0 ? s.extents.y : row == 1 ? (s.extents.y + total) / 2 : total;
  for (size_t li = 0; li < shown; ++li) {
    const Line& line = m.lines[li];
    // The baseline and the line's start are rounded to whole pixels so that glyph bitmaps line up
    // with the pixel grid and stay sharp.
    const float baseline = std::round(top - line.ascender);
    float x = column == 0 ? 0 : column == 1 ? (s.extents.x - line.width) / 2 : s.extents.x - line.width;
    x = std::round(x);
    for (size_t i = line.begin; i < line.end; ++i) {
      const StyledChar& c = m.chars[i];
      if (c.code == U'\n') continue;
      // Uses the same size and bold choice as Measure, so the glyph matches the advance already
      // computed.
      const Glyph& g = face.GetGlyph(c.code, SizeOf(c, size), {c.bold || s.bold, false});
      if (g.width > 0) {
        PlacedGlyph p;
        p.x0 = x + g.left;
        p.y1 = baseline + g.top;
        p.x1 = p.x0 + float(g.width);
        p.y0 = p.y1 - float(g.height);
        // Atlas places are kept in texels, not as uvs, because a later glyph in this same loop may
        // make the atlas grow.
        p.atlasX = g.atlasX, p.atlasY = g.atlasY, p.width = g.width, p.height = g.height;
        p.color = c.color;
        p.italic = c.italic || s.italic;
        p.baseline = baseline;
        result.glyphs.push_back(p);
      }
      x += m.advance[i];
    }
    top -= line.height;
    result.width = std::max(result.width, line.width);
  }
  result.lineCount = int(shown);
  result.height = total;
  return result;
}

Vector2 PreferredTextSize(FontFace& face, std::string_view utf8, const TextSettings& s) {
  std::vector<StyledChar> chars = ParseRichText(utf8, s.richText, s.color);
  TextSettings unwrapped = s;
  unwrapped.wrap = false;
  // With wrapping off the width argument is ignored, so this is the width of the longest line
  // broken only at newlines. The height below does wrap at the given extents, and both use
  // fontSize even when best fit is on.
  const float width = Measure(face, chars, std::max(1, s.fontSize), unwrapped, 0).widest;
  const float height = Measure(face, std::move(chars), std::max(1, s.fontSize), s, s.extents.x).totalHeight;
  return {width, height};
}

}  // namespace engine
