#include "imaging/PolyImage.h"

#include <stdexcept>

#include "engine/math/Rect.h"
#include "engine/ui/RectTransform.h"
#include "imaging/PolyTools.h"

namespace vantaro {

using engine::Vector2;
using engine::Vector2Int;

void PolyImage::DeclareFields(engine::FieldList<PolyImage>& f) { f("image", &PolyImage::image); }

void PolyImage::SetTex(std::vector<Vector2>& points) {
  engine::RawImage* target = image.get();
  if (target == nullptr) throw std::runtime_error("PolyImage.SetTex: no image");
  const engine::Rect r = target->rectTransform()->rect();
  const Vector2 half(r.width * 0.5f, r.height * 0.5f);
  for (Vector2& p : points) p = Vector2(half.x + half.x * p.x, half.y + half.y * p.y);

  // Texture sizes start at 1 pixel: a zero-sized image still gets an (empty) mask.
  const int width = std::max(1, static_cast<int>(r.width));
  const int height = std::max(1, static_cast<int>(r.height));
  // Only the texture's own pixels are scanned: positions beyond it (a polygon reaching past -1..1)
  // have no pixel, and scanning them cost time and memory with the square of the overshoot.
  const std::vector<Vector2Int> filled = PolyTools::FillPolygonWithin(points, width, height);
  auto* tex = engine::New<engine::Texture2D>(width, height, engine::TextureFormat::RGBA32, false);
  tex->SetWrapMode(engine::TextureWrapMode::Clamp);
  tex->SetFilterMode(engine::FilterMode::Bilinear);
  std::vector<engine::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                      engine::Color32(0, 0, 0, 0));
  for (const Vector2Int& q : filled) {
    pixels[static_cast<size_t>(q.x) + static_cast<size_t>(width) * static_cast<size_t>(q.y)] =
        engine::Color32(255, 255, 255, 255);
  }
  tex->SetPixels32(pixels);
  tex->Apply(false);
  if (texture_) engine::Object::Destroy(texture_.get());
  texture_ = tex;
  target->texture = tex;
}

std::vector<Vector2Int> PolyImage::FillPolygon(const std::vector<Vector2>& mwp) const {
  return PolyTools::FillPolygon(mwp);
}

void PolyImage::PloygonEnvelope(Vector2& minP, Vector2& maxP, const std::vector<Vector2>& mwp) const {
  PolyTools::PloygonEnvelope(minP, maxP, mwp);
}

bool PolyImage::IsInPolygon(const Vector2& p, const std::vector<Vector2>& mwp) const {
  return PolyTools::IsInPolygon(p, mwp);
}

void PolyImage::OnDestroy() {
  if (texture_) engine::Object::Destroy(texture_.get());
  texture_ = nullptr;
}

}  // namespace vantaro
