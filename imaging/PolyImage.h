#pragma once
// PolyImage: turns a polygon in the image's own normalised coordinates (-1..1, origin at the
// centre, y up) into a mask texture, opaque white inside and transparent black outside, shown in
// its raw image. The texture it made last is released when it makes the next or is destroyed.
#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/RawImage.h"

namespace vantaro {

class PolyImage : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "PolyImage"; }
  static void DeclareFields(engine::FieldList<PolyImage>& f);

  engine::Ref<engine::RawImage> image;

  // Converts `points` in place to pixel coordinates and shows their mask. Throws
  // std::runtime_error without an image.
  void SetTex(std::vector<engine::Vector2>& points);
  std::vector<engine::Vector2Int> FillPolygon(const std::vector<engine::Vector2>& mwp) const;
  void PloygonEnvelope(engine::Vector2& minP, engine::Vector2& maxP, const std::vector<engine::Vector2>& mwp) const;
  bool IsInPolygon(const engine::Vector2& p, const std::vector<engine::Vector2>& mwp) const;

  engine::Texture2D* texture() const { return texture_.get(); }

 protected:
  void OnDestroy() override;

 private:
  engine::Ref<engine::Texture2D> texture_;
};

}  // namespace vantaro
