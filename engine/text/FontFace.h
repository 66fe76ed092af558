#pragma once
// FontFace: a typeface on FreeType with its glyph atlas. Glyphs are rasterised on first use at
// the pixel size asked for into one atlas texture per face (white, coverage in alpha), shared by
// every text of that face; the atlas grows when full. Bold comes from emboldening the outline,
// italic from a shear when the quads are made (the built-in face has neither style).
//
// The built-in face is the CJK-capable WenQuanYi Micro Hei, found through fontconfig or at its
// usual path. A font registered by name (a font asset of a bundle or of the built-in store)
// overrides it for texts naming that font.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/object/Ref.h"

namespace engine {

class Texture2D;

struct GlyphStyle {
  bool bold = false;
  bool italic = false;
};

struct Glyph {
  float advance = 0;          // pixels to the next pen position
  float left = 0, top = 0;    // bitmap origin from the pen position (top is above the baseline)
  int width = 0, height = 0;  // bitmap size in pixels (0 for blanks)
  int atlasX = 0, atlasY = 0; // bitmap place in the atlas (origin bottom-left, rows upward)
};

class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The built-in face; null with one logged error naming what is missing when it cannot be found.
  static FontFace* Default();
  // The registered face of that name, else the built-in one.
  static FontFace* Named(std::string_view name);
  // Registers font file contents (TrueType/OpenType, collections take face 0) under a name.
  // False with an error when FreeType cannot read them.
  static bool Register(const std::string& name, std::vector<uint8_t> data);
  static void Unregister(std::string_view name);
  // Where the built-in face was found (empty when it was not).
  static std::string defaultPath();

  const std::string& familyName() const { return family_; }
  // The glyph of `code` at `pixelSize`, rasterised on first use (a missing glyph gives the
  // face's missing-glyph box).
  const Glyph& GetGlyph(char32_t code, int pixelSize, GlyphStyle style);
  // Extra advance between two characters at `pixelSize` (usually negative), 0 without kerning.
  float Kerning(char32_t left, char32_t right, int pixelSize);
  bool hasKerning() const;
  // Line metrics in pixels at `pixelSize`: ascender above the baseline, descender below it
  // (positive), and the distance between baselines.
  float Ascender(int pixelSize);
  float Descender(int pixelSize);
  float LineHeight(int pixelSize);

  // The atlas texture (grows; uvs come from atlasX/Y over its current size).
  Texture2D* atlas();
  // Pixel advance widths of `utf8`, one per character, at a size and style (kerning included in
  // the advance of the left character).
  std::vector<float> AdvanceWidths(std::string_view utf8, int pixelSize, GlyphStyle style = {});
  // Their sum: the width of the text on one line.
  float MeasureWidth(std::string_view utf8, int pixelSize, GlyphStyle style = {});

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl, std::string family);
  static std::unique_ptr<FontFace> Load(std::vector<uint8_t> data, std::string& error);
  bool SetSize(int pixelSize);
  void Place(Glyph& glyph, const uint8_t* bitmap, int pitch);

  std::unique_ptr<Impl> impl_;
  std::string family_;
  std::map<uint64_t, Glyph> glyphs_;
  Ref<Texture2D> atlas_;
  int atlasSize_ = 0;  // square side
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int currentSize_ = 0;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace engine
