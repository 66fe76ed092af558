/*
 * Opens fonts with FreeType, rasterises their glyphs into a texture atlas and measures text with
 * them. GetGlyph is the centre: it makes sure the atlas exists, looks in glyphs_, and on a miss
 * renders the glyph and lets Place pack it into the texture. AdvanceWidths decodes the text and
 * combines glyph advances with kerning, and MeasureWidth adds these up. A FreeType face has one
 * active size at a time, so whatever depends on the size goes through SetSize first.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/text/SystemFont.h"

namespace engine {
namespace {

constexpr int kFirstAtlasSize = 512;
constexpr int kLargestAtlasSize = 4096;
// An empty pixel between glyphs keeps filtered sampling of one from picking up its neighbour.
constexpr int kPadding = 1;

FT_Library Library() {
  // Initialised once; a failure is kept as null, which Load turns into an error.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

std::map<std::string, std::unique_ptr<FontFace>, std::less<>>& Registered() {
  // The map is never deleted, so no face is torn down during static destruction. std::less<>
  // allows lookup by string_view without building a string.
  static auto* faces = new std::map<std::string, std::unique_ptr<FontFace>, std::less<>>;
  return *faces;
}

// Bit 0 is bold, bits 1 to 19 the size, and the code starts at bit 20: code 65 at size 16 in bold
// gives 68157440 + 32 + 1 = 68157473. Italic is left out because it uses the same bitmap.
uint64_t GlyphKey(char32_t code, int size, bool bold) {
  return (uint64_t(code) << 20) | (uint64_t(size & 0x7FFFF) << 1) | (bold ? 1 : 0);
}

}  // namespace

struct FontFace::Impl {
  std::vector<uint8_t> data;  // FreeType reads the face from it for its whole life
  FT_Face face = nullptr;
  // The destructor body runs before the members are destroyed, so the face is closed while data
  // still exists.
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl, std::string family) : impl_(std::move(impl)), family_(std::move(family)) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Load(std::vector<uint8_t> data, std::string& error) {
  if (Library() == nullptr) {
    error = "FreeType cannot start";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // The bytes move to their final owner before the face is opened, because FreeType keeps pointing
  // into them.
  impl->data = std::move(data);
  if (FT_New_Memory_Face(Library(), impl->data.data(), FT_Long(impl->data.size()), 0, &impl->face) != 0) {
    impl->face = nullptr;
    error = "not a font FreeType can read";
    return nullptr;
  }
  // FreeType may give no family name. The name is copied before impl is moved away.
  std::string family = impl->face->family_name ? impl->face->family_name : "";
  return std::unique_ptr<FontFace>(new FontFace(std::move(impl), std::move(family)));
}

std::string FontFace::defaultPath() {
  static const std::string path = detail::FindSystemFont();
  return path;
}

FontFace* FontFace::Default() {
  // The lambda runs once, so a failure is logged once and later calls get the same null.
  static FontFace* face = [] () -> FontFace* {
    const std::string path = defaultPath();
    if (path.empty()) {
      Log::Error("Text: the font 'WenQuanYi Micro Hei' is not installed (Debian package fonts-wqy-microhei)");
      return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto loaded = Load(std::move(data), error);
    if (!loaded) {
      Log::Error("Text: cannot read the font " + path + ": " + error);
      return nullptr;
    }
    return loaded.release();  // lives for the process
  }();
  return face;
}

FontFace* FontFace::Named(std::string_view name) {
  auto& faces = Registered();
  if (auto it = faces.find(name); it != faces.end()) return it->second.get();
  return Default();
}

bool FontFace::Register(const std::string& name, std::vector<uint8_t> data) {
  std::string error;
  auto face = Load(std::move(data), error);
  if (!face) {
    Log::Error("Text: font '" + name + "': " + error);
    return false;
  }
  // Replacing a name destroys its previous face, which ends the life of pointers Named gave out
  // for it. A failed load leaves the old entry in place.
  Registered()[name] = std::move(face);
  return true;
}

void FontFace::Unregister(std::string_view name) {
  auto& faces = Registered();
  if (auto it = faces.find(name); it != faces.end()) faces.erase(it);
}

bool FontFace::SetSize(int pixelSize) {
  if (pixelSize == currentSize_) return true;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(std::clamp(pixelSize, 1, 1000))) != 0) return false;
  // Stores the requested size, not the clamped one: 1500 renders at 1000, and a second request for
  // 1500 returns early.
  currentSize_ = pixelSize;
  return true;
}

bool FontFace::hasKerning() const { return FT_HAS_KERNING(impl_->face); }

float FontFace::Kerning(char32_t left, char32_t right, int pixelSize) {
  if (!hasKerning() || !SetSize(pixelSize)) return 0;
  FT_Vector delta{};
  FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, left), FT_Get_Char_Index(impl_->face, right),
                 FT_KERNING_DEFAULT, &delta);
  // FreeType measures in 1/64 pixel, so -64 becomes -1.0.
  return float(delta.x) / 64.0f;
}

float FontFace::Ascender(int pixelSize) {
  SetSize(pixelSize);
  return float(impl_->face->size->metrics.ascender) / 64.0f;
}

float FontFace::Descender(int pixelSize) {
  SetSize(pixelSize);
  // FreeType's descender is negative below the baseline; -256 becomes 4.0.
  return -float(impl_->face->size->metrics.descender) / 64.0f;
}

float FontFace::LineHeight(int pixelSize) {
  SetSize(pixelSize);
  return float(impl_->face->size->metrics.height) / 64.0f;
}

Texture2D* FontFace::atlas() {
  Texture2D* texture = atlas_.get();
  if (texture == nullptr) {
    // Made on first use, and again after an engine shutdown destroyed it (with its glyphs).
    glyphs_.clear();
    atlasSize_ = kFirstAtlasSize;
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    texture = New<Texture2D>(atlasSize_, atlasSize_, TextureFormat::RGBA32, false);
    texture->SetName("Font Atlas " + family_);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    auto& pixels = texture->rawData();
    // Colour is white everywhere, so filtering at glyph edges blends alpha alone.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    texture->Apply();
    atlas_ = Ref<Texture2D>(texture);
  }
  return texture;
}

// Packs glyphs left to right on shelves; a new shelf starts above the tallest glyph of the last
// one.
void FontFace::Place(Glyph& glyph, const uint8_t* bitmap, int pitch) {
  Texture2D* texture = atlas();
  // In an atlas of 512 with shelfX_ at 500, a width of 11 just fits (512), while 12 gives 513 and
  // opens a new shelf.
  if (shelfX_ + glyph.width + kPadding > atlasSize_) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_ + kPadding;
    shelfHeight_ = 0;
  }
  while (shelfY_ + glyph.height + kPadding > atlasSize_) {
    if (atlasSize_ >= kLargestAtlasSize) {
      Log::Warning("Text: the glyph atlas of '" + family_ + "' is full");
      // The glyph keeps its advance, so the text holds its spacing although nothing is drawn for
      // it.
      glyph.width = glyph.height = 0;
      return;
    }
    // Twice the side; the glyphs keep their places (they count from the lower-left corner).
    const int old = atlasSize_;
    // Pixel positions stay valid, but uvs worked out from the former size do not.
    atlasSize_ *= 2;
    std::vector<uint8_t> grown(size_t(atlasSize_) * size_t(atlasSize_) * 4, 0);
    for (size_t i = 0; i < grown.size(); i += 4) grown[i] = grown[i + 1] = grown[i + 2] = 255;
    // This refers to the texture's own pixels, so they are copied before Reinitialize, row by row
    // because the row length doubles.
    const auto& before = texture->GetRawTextureData();
    for (int row = 0; row < old; ++row)
      std::memcpy(grown.data() + size_t(row) * size_t(atlasSize_) * 4, before.data() + size_t(row) * size_t(old) * 4,
                  size_t(old) * 4);
    texture->Reinitialize(atlasSize_, atlasSize_);
    texture->rawData() = std::move(grown);
  }
  glyph.atlasX = shelfX_;
  glyph.atlasY = shelfY_;
  auto& pixels = texture->rawData();
  // With shelfY_ at 20 and a height of 10, bitmap row 0 lands in atlas row 29 and row 9 in row 20.
  for (int r = 0; r < glyph.height; ++r) {
    const uint8_t* src = bitmap + r * pitch;
    // Bitmap rows run downward; atlas rows upward.
    uint8_t* dst = pixels.data() + (size_t(shelfY_ + glyph.height - 1 - r) * size_t(atlasSize_) + size_t(shelfX_)) * 4;
    for (int c = 0; c < glyph.width; ++c) dst[c * 4 + 3] = src[c];
  }
  shelfX_ += glyph.width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, glyph.height);
  texture->Apply();
}

// The reference stays valid while other glyphs are added, as std::map does not move its entries,
// but not once atlas() clears them.
const Glyph& FontFace::GetGlyph(char32_t code, int pixelSize, GlyphStyle style) {
  atlas();  // drops glyphs whose atlas is gone
  const uint64_t key = GlyphKey(code, pixelSize, style.bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph glyph;
  FT_Face face = impl_->face;
  if (SetSize(pixelSize) && FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
    // Emboldening works on the outline, so it comes before rendering, and FT_LOAD_NO_BITMAP keeps
    // embedded bitmaps out.
    if (style.bold) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      glyph.advance = float(face->glyph->advance.x) / 64.0f;
      glyph.left = float(face->glyph->bitmap_left);
      glyph.top = float(face->glyph->bitmap_top);
      glyph.width = int(bitmap.width);
      glyph.height = int(bitmap.rows);
      // Blanks such as a space take no room in the atlas but keep their advance.
      if (glyph.width > 0 && glyph.height > 0) Place(glyph, bitmap.buffer, bitmap.pitch);
    }
  }
  // Failures are cached too, as an empty glyph, so they are not tried again.
  return glyphs_[key] = glyph;
}

std::vector<float> FontFace::AdvanceWidths(std::string_view utf8, int pixelSize, GlyphStyle style) {
  const std::u32string codes = DecodeUtf8(utf8);
  std::vector<float> widths(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    widths[i] = GetGlyph(codes[i], pixelSize, style).advance;
    // Advances of 10 and 8 with a kerning of -1 give 9 and 8; the last character has no right
    // neighbour to kern with.
    if (i + 1 < codes.size()) widths[i] += Kerning(codes[i], codes[i + 1], pixelSize);
  }
  return widths;
}

float FontFace::MeasureWidth(std::string_view utf8, int pixelSize, GlyphStyle style) {
  float total = 0;
  for (float w : AdvanceWidths(utf8, pixelSize, style)) total += w;
  return total;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow; -1 marks a stray
    // continuation byte or an impossible lead.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t code = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra >= 0 && i + size_t(extra) < s.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + size_t(k) >= s.size()) { ok = false; break; }
      const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((c >> 6) != 2) ok = false;
      else code = (code << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skipping a single byte lets decoding pick up at the next valid lead; a cut-off E4 BD gives
      // two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(code);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace engine
