/*
 * Renders the current screen and either compares it with a stored picture or, in update mode,
 * saves it as that picture. Both paths report failure by throwing.
 */
#include "app/Golden.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/Screenshot.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/log/Log.h"

namespace vantaro::app {
namespace {

std::string GoldenDir() {
  const char* dir = std::getenv("VANTARO_GOLDEN_DIR");
  if (!dir || !*dir) throw std::runtime_error("App.MatchGolden: VANTARO_GOLDEN_DIR names no folder of pictures");
  return dir;
}

}  // namespace

void MatchGolden(const std::string& name, std::optional<int64_t> tolerance) {
  // The name becomes part of a file path, so separators and a leading dot are refused; "../menu"
  // would otherwise leave the folder.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
    throw std::invalid_argument("App.MatchGolden: '" + name + "' is not a plain picture name");
  const int64_t limit = tolerance.value_or(8);
  if (limit < 0 || limit > 255) throw std::invalid_argument("App.MatchGolden: tolerance must be 0 to 255");
  // Drawn afresh so that changes since the last frame show in the picture.
  engine::FrameRenderer::Render();
  const std::string expected = GoldenDir() + "/" + name + ".png";
  if (const char* update = std::getenv("VANTARO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    if (auto error = SaveScreenshot(expected)) throw std::runtime_error("App.MatchGolden: " + *error);
    engine::Log::Info("App.MatchGolden: wrote " + expected);
    return;
  }
  const char* out = std::getenv("VANTARO_GOLDEN_OUT");
  // An empty variable counts as unset.
  const std::string outDir = out && *out ? out : std::filesystem::temp_directory_path().string() + "/vantaro-golden-out";
  if (auto mismatch = MatchScreen(expected, int(limit), outDir, name))
    throw std::runtime_error("App.MatchGolden: " + *mismatch);
}

}  // namespace vantaro::app
