// Fonts on FreeType (the built-in CJK face, metrics, styles, the growing atlas), rich text, and
// the layout of texts in rectangles.
#include <gtest/gtest.h>

#include "engine/asset/Texture2D.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// The harness destroys the glyph atlas with the other engine objects at the end of each test.
class FontFace : public ::testing::Test, protected testsupport::Harness {};
class RichText : public ::testing::Test, protected testsupport::Harness {};
class TextLayout : public ::testing::Test, protected testsupport::Harness {};

engine::FontFace& Face() {
  engine::FontFace* face = engine::FontFace::Default();
  if (face == nullptr) throw std::runtime_error("no built-in font");
  return *face;
}

TextSettings Box(float w, float h, int size = 20) {
  TextSettings s;
  s.fontSize = size;
  s.extents = {w, h};
  return s;
}

TEST_F(FontFace, TheBuiltInFaceMeasuresLatinAndChineseWithStyles) {
  EXPECT_NE(engine::FontFace::defaultPath().find("wqy-microhei"), std::string::npos);
  engine::FontFace& face = Face();
  EXPECT_EQ(face.familyName(), "WenQuanYi Micro Hei");
  const float w = face.GetGlyph(U'W', 20, {}).advance, i = face.GetGlyph(U'i', 20, {}).advance;
  EXPECT_GT(w, i);
  EXPECT_NEAR(face.GetGlyph(U'中', 20, {}).advance, 20, 2);  // ideographs are about one em wide
  EXPECT_GE(face.GetGlyph(U'W', 20, {.bold = true}).advance, w);
  EXPECT_GT(face.GetGlyph(U'W', 40, {}).advance, w * 1.8f);
  // Advance widths per character, kerning counted on the left one; the sum is the width.
  std::vector<float> widths = face.AdvanceWidths("AV中", 20);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_FLOAT_EQ(widths[0], face.GetGlyph(U'A', 20, {}).advance + face.Kerning(U'A', U'V', 20));
  EXPECT_FLOAT_EQ(face.MeasureWidth("AV中", 20), widths[0] + widths[1] + widths[2]);
  EXPECT_GT(face.LineHeight(20), 20);
  EXPECT_NEAR(face.Ascender(20) + face.Descender(20), face.LineHeight(20), 4);
  EXPECT_EQ(face.AdvanceWidths("", 20).size(), 0u);
  // A registered font that cannot be read is refused; texts naming it get the built-in face.
  EXPECT_FALSE(engine::FontFace::Register("Broken", {1, 2, 3}));
  EXPECT_EQ(engine::FontFace::Named("Broken"), &face);
}

TEST_F(FontFace, TheAtlasGrowsAndKeepsGlyphsWhereTheyWere) {
  engine::FontFace& face = Face();
  const Glyph first = face.GetGlyph(U'永', 64, {});
  ASSERT_GT(first.width, 0);
  Texture2D* atlas = face.atlas();
  auto alphaAt = [&](int x, int y) { return atlas->GetRawTextureData()[(size_t(y) * atlas->width() + x) * 4 + 3]; };
  const int cx = first.atlasX + first.width / 2, cy = first.atlasY + first.height / 2;
  const uint8_t before = alphaAt(cx, cy);
  const int side = atlas->width();
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) face.GetGlyph(c, 64, {});
  EXPECT_GT(atlas->width(), side);
  EXPECT_EQ(alphaAt(cx, cy), before);
  EXPECT_EQ(face.GetGlyph(U'永', 64, {}).atlasX, first.atlasX);
}

TEST_F(RichText, KnownClosedTagsStyleAndEverythingElseStaysText) {
  const Color white = Color::white();
  struct Case {
    const char* text;
    const char* shown;  // the characters left
  } cases[] = {
      {"<color=#FF0000>a</color>b", "ab"},
      {"<b>x", "<b>x"},
      {"<foo>x</foo>", "<foo>x</foo>"},
      {"<size=30>A</size>", "A"},
      {"<color=red><i>z</i></color>", "z"},
      {"<color=#GG0000>q</color>", "<color=#GG0000>q</color>"},
      {"<b><i>m</b>", "<i>m"},
      {"a</b>", "a</b>"},
      {"<size=0>s</size>", "<size=0>s</size>"},
      {"中<b>文</b>", "中文"},
  };
  for (const Case& c : cases) {
    std::u32string shown;
    for (const StyledChar& ch : ParseRichText(c.text, true, white)) shown.push_back(ch.code);
    EXPECT_EQ(shown, DecodeUtf8(c.shown)) << c.text;
  }
  auto chars = ParseRichText("<color=#00FF0080>q</color><size=30><b>r</b></size><color=blue><i>s</i></color>t", true, white);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(Color32(chars[0].color), Color32(0, 255, 0, 128));
  EXPECT_TRUE(chars[1].bold && chars[1].size == 30 && !chars[1].italic);
  EXPECT_TRUE(chars[2].italic && chars[2].color == Color(0, 0, 1, 1));
  EXPECT_TRUE(!chars[3].bold && chars[3].size == 0 && chars[3].color == white);
  // Rich text off: tags are text.
  EXPECT_EQ(ParseRichText("<b>x</b>", false, white).size(), 8u);
}

TEST_F(TextLayout, NineAlignmentsPlaceTheBlock) {
  float xs[9], ys[9];
  for (int a = 0; a < 9; ++a) {
    TextSettings s = Box(300, 200);
    s.alignment = a;
    auto layout = LayoutText(Face(), "I", s);
    ASSERT_EQ(layout.glyphs.size(), 1u);
    xs[a] = (layout.glyphs[0].x0 + layout.glyphs[0].x1) / 2;
    ys[a] = (layout.glyphs[0].y0 + layout.glyphs[0].y1) / 2;
  }
  for (int row = 0; row < 3; ++row) {
    EXPECT_LT(xs[row * 3], 20);
    EXPECT_NEAR(xs[row * 3 + 1], 150, 3);
    EXPECT_GT(xs[row * 3 + 2], 280);
  }
  for (int column = 0; column < 3; ++column) {
    EXPECT_GT(ys[column], 170);
    EXPECT_NEAR(ys[3 + column], 100, 8);
    EXPECT_LT(ys[6 + column], 30);
  }
}

TEST_F(TextLayout, WrapTruncateOverflowSpacingAndBestFit) {
  engine::FontFace& face = Face();
  const float word = face.MeasureWidth("aaa ", 20);
  TextSettings s = Box(word * 1.5f, 1000);
  EXPECT_EQ(LayoutText(face, "aaa bbb ccc", s).lineCount, 3);
  EXPECT_EQ(LayoutText(face, "aaa\nbbb", Box(1000, 1000)).lineCount, 2);
  s.wrap = false;
  auto one = LayoutText(face, "aaa bbb ccc", s);
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_GT(one.width, s.extents.x);  // overflows to the side
  // Ideographs break anywhere.
  TextSettings narrow = Box(face.MeasureWidth("你好世", 20) + 1, 1000);
  EXPECT_EQ(LayoutText(face, "你好世界你好世界", narrow).lineCount, 3);
  // One line's height: truncation keeps what fits, overflow keeps all.
  TextSettings low = Box(word * 1.5f, face.LineHeight(20) * 1.5f);
  EXPECT_EQ(LayoutText(face, "aaa bbb ccc", low).lineCount, 1);
  low.truncate = false;
  EXPECT_EQ(LayoutText(face, "aaa bbb ccc", low).lineCount, 3);
  TextSettings spaced = Box(1000, 1000);
  const float single = LayoutText(face, "a\nb", spaced).height;
  spaced.lineSpacing = 2;
  EXPECT_NEAR(LayoutText(face, "a\nb", spaced).height, single * 2, 0.01f);
  // Best fit: the largest size in range that fits, the smallest when none does.
  TextSettings fit = Box(200, 60);
  fit.bestFit = true;
  fit.minSize = 6;
  fit.maxSize = 80;
  auto fitted = LayoutText(face, "a longer sentence here", fit);
  EXPECT_LT(fitted.fontSize, 80);
  EXPECT_GT(fitted.fontSize, 6);
  EXPECT_LE(fitted.height, 60);
  fit.extents = {5000, 5000};
  EXPECT_EQ(LayoutText(face, "a longer sentence here", fit).fontSize, 80);
  fit.extents = {10, 10};
  EXPECT_EQ(LayoutText(face, "a longer sentence here", fit).fontSize, 6);
  // Preferred size: unwrapped width, wrapped height.
  Vector2 preferred = PreferredTextSize(face, "aaa bbb ccc", Box(word * 1.5f, 10));
  EXPECT_NEAR(preferred.x, face.MeasureWidth("aaa bbb ccc", 20), 0.5f);
  EXPECT_NEAR(preferred.y, face.LineHeight(20) * 3, 0.5f);
  // Rich sizes make a line taller; italics are marked for shearing.
  auto rich = LayoutText(face, "a<size=40>B</size><i>c</i>", Box(1000, 1000));
  ASSERT_EQ(rich.glyphs.size(), 3u);
  EXPECT_GT(rich.glyphs[1].y1 - rich.glyphs[1].y0, rich.glyphs[0].y1 - rich.glyphs[0].y0);
  EXPECT_NEAR(rich.height, face.LineHeight(40), 0.5f);
  EXPECT_TRUE(rich.glyphs[2].italic && !rich.glyphs[0].italic);
  EXPECT_EQ(LayoutText(face, "", Box(100, 100)).glyphs.size(), 0u);
}

}  // namespace
