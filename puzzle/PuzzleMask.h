#pragma once
// PuzzleMask: the outline layout of a puzzle, one outline image per cell in row-major order from
// the bottom row. Each outline's rectangle is anchored at the mask's bottom-left corner with its
// pivot at its own bottom-left corner, so its anchored position is the corner of its box. The
// layout is authored for a reference rectangle and scaled to the board by Init.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Image;
class RectTransform;
class Texture;
}  // namespace engine

namespace vantaro {

class PuzzleMask : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "PuzzleMask"; }
  static void DeclareFields(engine::FieldList<PuzzleMask>& f);

  std::vector<engine::Ref<engine::Image>> unites;
  int col = 4;
  int row = 7;
  engine::Ref<engine::RectTransform> rectTrans;

  // Scales the layout to `size`; (0, 0) leaves it as authored.
  void Init(const engine::Vector2& size);
  // The cell centre relative to the centre of the cell's outline box, in box widths and heights.
  engine::Vector2 GetPivotPos(const engine::Vector2Int& pos, const engine::Vector2& gridPos) const;
  // The outline's box corner and size as fractions of the mask rectangle, and its size in UI units.
  engine::Vector2 GetMaskPos(int index) const;
  engine::Vector2 GetMaskSize(int index) const;
  engine::Vector2 GetMaskSizeDelta(int index) const;
  // The outline texture of image `index` (null when missing).
  engine::Texture* MaskTexture(int index) const;

 private:
  engine::RectTransform* Unite(int index) const;
  engine::Vector2 MaskSize() const;
};

}  // namespace vantaro
