// Tools: device facts, permissions, the clipboard, WeChat registration and text widths.
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/platformsvc/Services.h"
#include "engine/text/FontFace.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "tools/Tools.h"

namespace vantaro {

namespace {

using engine::platformsvc::Services;

// The advances of `message`'s characters in the widget's font at its size and style, whole pixels.
std::vector<int> Advances(const std::string& message, const engine::Text* tex) {
  if (!tex) throw std::invalid_argument("no text widget");
  const engine::Font* font = tex->font.get();
  engine::FontFace* face = engine::FontFace::Named(font ? font->name() : std::string_view());
  if (!face) throw std::runtime_error("no font to measure the text with");
  // BoldAndItalic has to set both flags, since the style is one value in the widget but two
  // switches here.
  const engine::GlyphStyle style{tex->fontStyle == engine::FontStyle::Bold || tex->fontStyle == engine::FontStyle::BoldAndItalic,
                                 tex->fontStyle == engine::FontStyle::Italic ||
                                     tex->fontStyle == engine::FontStyle::BoldAndItalic};
  std::vector<int> out;
  // Each advance is rounded by itself, so sums are sums of whole pixels: two characters of 7.4
  // give 14, not 15.
  for (float advance : face->AdvanceWidths(message, tex->fontSize, style)) out.push_back(static_cast<int>(advance + 0.5f));
  return out;
}

}  // namespace

// The values carry no labels, so callers tell them apart by position and the order must stay.
std::vector<std::string> Tools::GetDeviceInfos() {
  const engine::platformsvc::DeviceFacts f = Services::device().Facts();
  return {f.model, f.uniqueIdentifier, f.processorType, std::to_string(f.systemMemorySize), f.name, f.type};
}

// Platforms other than Android count as having granted the permission, and the permission service
// is not asked.
bool Tools::CheckPermission(const std::string& permission) {
  if (Services::device().platform() != engine::platformsvc::RuntimePlatform::Android) return true;
  return Services::permissions().HasUserAuthorizedPermission(permission);
}

void Tools::CopyString(const std::string& str) { Services::device().SetClipboard(str); }

void Tools::RegWx() {
  engine::Log::Info("RegWx: registering with WeChat");
  Services::activity().Call("regToWx", {});
}

int32_t Tools::CalculateLengthOfText(const std::string& message, const engine::Text* tex) {
  int32_t total = 0;
  for (int advance : Advances(message, tex)) total += advance;
  return total;
}

// Cuts the text once its width reaches length - 100 and adds "...". The character that reaches the
// limit is kept: with length 200 and advances of 30 the sums run 30, 60, 90, 120, so four
// characters remain. A text that stays below the limit comes back unchanged.
std::string Tools::InterceptContent(const std::string& message, int32_t length, const engine::Text* tex) {
  const std::vector<int> advances = Advances(message, tex);
  // Characters by code point, as the advances are.
  const std::u16string units = engine::utf16::FromUtf8(message);
  std::u16string result;
  int32_t sum = 0;
  size_t k = 0;
  for (size_t i = 0; i < units.size() && k < advances.size(); ++k) {
    // A character outside the basic plane takes two UTF-16 units but has one advance. Taking both
    // units together keeps i and k on the same character and keeps a cut from splitting the pair.
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
    result.append(units, i, pair ? 2 : 1);
    i += pair ? 2 : 1;
    sum += advances[k];
    if (sum >= length - 100) return engine::utf16::ToUtf8(result) + "...";
  }
  return message;
}

}  // namespace vantaro
