#include "engine/text/SystemFont.h"

#include <filesystem>

namespace engine::detail {

// The page preloads the face into the in-memory file system at the path Debian installs it to.
std::string FindSystemFont() {
  const char* preloaded = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  return std::filesystem::exists(preloaded) ? preloaded : std::string();
}

}  // namespace engine::detail
