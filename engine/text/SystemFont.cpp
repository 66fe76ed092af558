/*
 * Accepts fontconfig's match only when its family name starts with the requested one. Otherwise it
 * tries one fixed path, and an empty result means that neither gave a file.
 */
#include "engine/text/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string_view>

namespace engine::detail {

// fontconfig's answer for the family, else the path Debian's package installs to.
std::string FindSystemFont() {
  std::string found;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      // FcFontMatch picks the nearest font it has, so without the family test a substitute would
      // pass. Both strings belong to match, so the path is copied into found before the pattern is
      // destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
          std::string_view(reinterpret_cast<char*>(family)).starts_with("WenQuanYi Micro Hei"))
        found = reinterpret_cast<char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  const char* usual = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  if (found.empty() && std::filesystem::exists(usual)) found = usual;
  return found;
}

}  // namespace engine::detail
