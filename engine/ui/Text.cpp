/*
 * Implements the UI text component: lists its serialized fields, turns them into the settings that
 * text layout takes, and measures the size the text asks for. Preferred finds the font's face by
 * name and hands PreferredTextSize the settings built by layoutSettings. The maker installed by
 * InstallFontAssets registers faces under the names that this lookup uses.
 */
#include "engine/ui/Text.h"

#include "engine/asset/AssetLoading.h"
#include "engine/asset/Material.h"
#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/FontFace.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {


Object* Font::CloneObject() const { return New<Font>(name(), fontSize_); }

void InstallFontAssets() {
  detail::SetFontAssetMaker([](const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) -> Object* {
    // A face already registered under the name stays: glyphs drawn from it may be cached.
    if (FontFace::Named(name) == FontFace::Default() && !FontFace::Register(name, bytes)) {
      // Setting the error and returning null goes together: no Font is made for bytes that gave no
      // face.
      error = "FreeType cannot read the font";
      return nullptr;
    }
    return New<Font>(name);
  });
}

void Text::DeclareFields(FieldList<Text>& f) {
  f.Inherit<Graphic>();
  f("text", &Text::text)("font", &Text::font)("fontSize", &Text::fontSize)("fontStyle", &Text::fontStyle)(
      "alignment", &Text::alignment)("lineSpacing", &Text::lineSpacing)("supportRichText", &Text::supportRichText)(
      "horizontalOverflow", &Text::horizontalOverflow)("verticalOverflow", &Text::verticalOverflow)(
      "resizeTextForBestFit", &Text::resizeTextForBestFit)("resizeTextMinSize", &Text::resizeTextMinSize)(
      "resizeTextMaxSize", &Text::resizeTextMaxSize)("alignByGeometry", &Text::alignByGeometry);
}

TextSettings Text::layoutSettings(const Vector2& extents, const Color& tint) const {
  TextSettings s;
  s.fontSize = fontSize;
  // BoldAndItalic is a value of its own (3), so it is tested in both lines and turns on both
  // flags.
  s.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  s.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  s.lineSpacing = lineSpacing;
  // Passed as 0 to 8 in the order of TextAnchor, row by row: MiddleRight is 5.
  s.alignment = int(alignment);
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  s.richText = supportRichText;
  s.color = tint;
  s.extents = extents;
  return s;
}

namespace {

Vector2 Preferred(const Text& text) {
  const Font* font = text.font.get();
  FontFace* face = FontFace::Named(font ? font->name() : std::string_view());
  // No face or no text measures as zero by zero.
  if (face == nullptr || text.text.empty()) return {};
  const RectTransform* rt = text.rectTransform();
  const Vector2 extents = rt ? rt->rect().size() : Vector2();
  return PreferredTextSize(*face, text.text, text.layoutSettings(extents, text.color));
}

}  // namespace

// Each read of a width or height measures the whole text again.
float Text::preferredWidth() const { return Preferred(*this).x; }
float Text::preferredHeight() const { return Preferred(*this).y; }

}  // namespace engine
