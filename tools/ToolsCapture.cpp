// Tools: camera capture and the gallery pick.
#include <algorithm>
#include <stdexcept>

#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/log/Log.h"
#include "engine/math/Rect.h"
#include "engine/platformsvc/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tools/Tools.h"

namespace vantaro {

namespace {
constexpr const char* kGalleryPermission = "android.permission.READ_EXTERNAL_STORAGE";
}

// Draws the camera once into a render texture of the screen's size and reads that back into a new
// texture, which the caller owns. When nothing could be drawn, a texture is still returned and
// only a warning is logged.
engine::Texture2D* Tools::ScreenShot(engine::Camera* cam) {
  if (!cam) throw std::invalid_argument("ScreenShot: no camera");
  const int w = engine::Screen::width(), h = engine::Screen::height();
  auto* target = engine::New<engine::RenderTexture>(w, h, 0);
  engine::RenderTexture* previous = cam->targetTexture();
  cam->SetTargetTexture(target);
  const bool drawn = engine::FrameRenderer::RenderOnce(*cam);
  // The former target goes back right after the draw, so the camera is not left pointing at the
  // texture destroyed below.
  cam->SetTargetTexture(previous);
  auto* picture = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  engine::RenderTexture* active = engine::RenderTexture::active();
  // ReadPixels copies from the active render texture, so the target has to be active until the
  // copy is made. The former one is active again before the target is destroyed.
  engine::RenderTexture::SetActive(target);
  picture->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  picture->Apply();
  engine::RenderTexture::SetActive(active);
  engine::Object::DestroyImmediate(target);
  if (!drawn) engine::Log::Warning("ScreenShot: nothing could be drawn (no GL context)");
  return picture;
}

void Tools::SelectPic(PickedCallback callback, int32_t maxSize) {
  auto& services = engine::platformsvc::Services::permissions();
  if (!CheckPermission(kGalleryPermission)) {
    services.RequestUserPermission(kGalleryPermission);
    if (callback) callback(nullptr);
  }
  engine::platformsvc::Services::device().PickImage(
      "选择图片", "image/png", [callback, maxSize](std::optional<std::string> path) {
        engine::Log::Info("Image path: " + path.value_or(""));
        if (!path || path->empty()) {
          if (callback) callback(nullptr);
          return;
        }
        engine::Texture2D* picture = LoadLocalPic(*path);
        const int side = std::max(picture->width(), picture->height());
        // A maxSize of zero or less keeps the picture as it is. Otherwise the longer side comes
        // down to maxSize: 4000x3000 with maxSize 1000 gives k = 0.25 and 1000x750. The floor of 1
        // matters for thin pictures, as 4000x2 would come out 0 high.
        if (maxSize > 0 && side > maxSize) {
          const double k = static_cast<double>(maxSize) / side;
          engine::Texture2D* scaled = ScaleTexture(*picture, std::max(1, static_cast<int>(picture->width() * k)),
                                                   std::max(1, static_cast<int>(picture->height() * k)));
          engine::Object::DestroyImmediate(picture);
          picture = scaled;
        }
        if (callback) callback(picture);
      });
}

}  // namespace vantaro
