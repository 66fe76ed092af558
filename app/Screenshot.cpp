/*
 * Reads the finished screen back into a texture, then either encodes it to a picture file or
 * compares it pixel by pixel with a stored picture. Saving and comparing share the same read-back
 * and the same writer. Failures travel as optional strings, where an empty optional means success.
 * Textures made with engine::New are destroyed by hand, so a new early return after the read-back
 * must destroy them first.
 */
#include "app/Screenshot.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/gpu/GlContext.h"
#include "engine/io/Files.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Screen.h"

namespace vantaro::app {
namespace {

// The caller owns the returned texture and must pass it to engine::Object::Destroy.
engine::Texture2D* ReadScreen() {
  // With no render texture active, ReadPixels takes the screen itself. The active target stays
  // null afterwards, so code that was drawing into a render texture must set it again.
  engine::RenderTexture::SetActive(nullptr);
  auto* texture = engine::New<engine::Texture2D>(engine::Screen::width(), engine::Screen::height(),
                                                 engine::TextureFormat::RGBA32, false);
  texture->ReadPixels(engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
  texture->Apply();
  return texture;
}

// Screenshots, goldens and their diffs are read back by programs, not shipped: compressed for speed.
std::optional<std::string> WritePicture(engine::Texture2D& texture, const std::string& path, PictureFormat format) {
  // The screen is read with alpha; a JPEG has none, and its encoder drops it.
  const std::vector<uint8_t> bytes = format == PictureFormat::Jpeg ? texture.EncodeToJPG(90) : texture.EncodeToFastPNG();
  // An empty result is how the encoders report failure here; returning now leaves a file already
  // at the path untouched.
  if (bytes.empty()) return "cannot encode the screen for " + path;
  try {
    engine::fs::WriteBytes(path, bytes.data(), bytes.size());
  } catch (const engine::IoError& e) {
    return std::string(e.what());  // names the path and the cause
  } catch (const std::exception& e) {
    // The text of another exception need not say which file was meant, so the path is added.
    return std::string("cannot write ") + path + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> WritePng(engine::Texture2D& texture, const std::string& path) {
  return WritePicture(texture, path, PictureFormat::Png);
}

}  // namespace

void ShutDownDrawing() {
  // A run that never made a GL context returns here and pins no libraries.
  if (!engine::gpu::GlContext::alive()) return;
  // Ending the display unloads the driver's libraries. What the driver keeps until the end would
  // then show up from an unknown module in a leak check, out of reach of the suppressions that
  // name the driver: keep every library loaded now mapped until the process ends.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD finds a library only if it is already mapped, and RTLD_NODELETE marks it to
        // stay. The mark outlasts the handle, which is therefore dropped. The main program is
        // listed with an empty name and is skipped; returning 0 continues the walk.
        if (info->dlpi_name && info->dlpi_name[0]) (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
  engine::gpu::GlContext::Shutdown();
}

std::optional<PictureFormat> ScreenshotFormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return PictureFormat::Png;
  if (extension == ".jpg" || extension == ".jpeg") return PictureFormat::Jpeg;
  return std::nullopt;
}

std::optional<std::string> SaveScreenshot(const std::string& path) {
  // The name is checked before the screen is read, so an unsupported ending costs no read-back and
  // creates no file.
  const auto format = ScreenshotFormatOf(path);
  if (!format) return path + " ends in neither .png nor .jpg/.jpeg";
  engine::Texture2D* screen = ReadScreen();
  auto error = WritePicture(*screen, path, *format);
  engine::Object::Destroy(screen);
  return error;
}

std::optional<std::string> MatchScreen(const std::string& expected, int tolerance, const std::string& outDir,
                                       const std::string& name) {
  const auto bytes = engine::fs::ReadBytes(expected);
  if (!bytes) return expected + " is missing (VANTARO_UPDATE_GOLDEN=1 writes it)";
  engine::Texture2D* actual = ReadScreen();
  // The 1x1 size is a placeholder: LoadImage gives the texture the size of the decoded picture,
  // which the next check compares.
  auto* wanted = engine::New<engine::Texture2D>(1, 1);
  std::optional<std::string> result;
  if (!wanted->LoadImage(*bytes)) {
    result = expected + " is not a picture";
  } else if (wanted->width() != actual->width() || wanted->height() != actual->height()) {
    result = expected + " is " + std::to_string(wanted->width()) + "x" + std::to_string(wanted->height()) +
             ", the screen " + std::to_string(actual->width()) + "x" + std::to_string(actual->height());
  } else {
    auto* diff = engine::New<engine::Texture2D>(actual->width(), actual->height(), engine::TextureFormat::RGBA32, false);
    int bad = 0, worst = 0;
    for (int y = 0; y < actual->height(); ++y)
      for (int x = 0; x < actual->width(); ++x) {
        const engine::Color32 a(actual->GetPixel(x, y)), e(wanted->GetPixel(x, y));
        // The largest colour difference decides, and alpha is ignored. For (10, 20, 30) against
        // (12, 20, 25), d is 5: within a tolerance of 5, but counted as bad at 4.
        const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)});
        worst = std::max(worst, d);
        bad += d > tolerance;
        diff->SetPixel(x, y, d > tolerance ? engine::Color(1, 0, 0, 1)
                                           : engine::Color(0, 0, 0, 1) + engine::Color(a) * 0.25f);
      }
    if (bad > 0) {
      std::error_code ec;
      // An error here is not reported by itself: without the folder, the two writes below fail and
      // name the cause.
      std::filesystem::create_directories(outDir, ec);
      const std::string actualPath = outDir + "/" + name + ".actual.png", diffPath = outDir + "/" + name + ".diff.png";
      diff->Apply();
      auto e1 = WritePng(*actual, actualPath);
      auto e2 = WritePng(*diff, diffPath);
      result = std::to_string(bad) + " pixels differ from " + expected + " by more than " + std::to_string(tolerance) +
               " (at most " + std::to_string(worst) + "); see " + actualPath + " and " + diffPath;
      // A failed write is added to the mismatch and doesn't replace it; if both writes failed, the
      // first error is shown.
      if (e1 || e2) *result += " (" + e1.value_or(e2.value_or("")) + ")";
    }
    engine::Object::Destroy(diff);
  }
  engine::Object::Destroy(actual);
  engine::Object::Destroy(wanted);
  return result;
}

}  // namespace vantaro::app
