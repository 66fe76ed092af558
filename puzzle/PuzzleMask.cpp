/*
 * Fits the outline layout to the board and answers where each outline lies. Init stretches the
 * mask and its outlines together; the getters read the current rectangles, so call them after Init
 * to get values for the board's size. Lookups by index go through Unite, which throws on a bad
 * index or an unset image.
 */
#include "puzzle/PuzzleMask.h"

#include <stdexcept>
#include <string>

#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {

using engine::Vector2;

void PuzzleMask::DeclareFields(engine::FieldList<PuzzleMask>& f) {
  f("unites", &PuzzleMask::unites)("col", &PuzzleMask::col)("row", &PuzzleMask::row);
}

void PuzzleMask::Init(const Vector2& size) {
  rectTrans = dynamic_cast<engine::RectTransform*>(transform());
  if (size == Vector2(0, 0) || !rectTrans) return;
  const Vector2 current = rectTrans->rect().size();
  if (current.x == 0.0f || current.y == 0.0f) return;  // nothing to scale from
  const Vector2 scale(size.x / current.x, size.y / current.y);
  // Adds the difference rather than assigning size, because sizeDelta equals the real size only
  // when the anchors coincide.
  rectTrans->SetSizeDelta(rectTrans->sizeDelta() + (size - current));
  for (const auto& image : unites) {
    engine::RectTransform* rt = image ? image->rectTransform() : nullptr;
    if (!rt) continue;
    // Position and size take the same factor per axis, so the fractions hold: widening 400 to 600
    // moves x 100 to 150, still 0.25 of the width.
    rt->SetAnchoredPosition(Vector2::Scale(rt->anchoredPosition(), scale));
    rt->SetSizeDelta(Vector2::Scale(rt->sizeDelta(), scale));
  }
}

engine::RectTransform* PuzzleMask::Unite(int index) const {
  if (index < 0 || index >= static_cast<int>(unites.size()) || !unites[static_cast<size_t>(index)])
    throw std::out_of_range("PuzzleMask has no outline " + std::to_string(index));
  return unites[static_cast<size_t>(index)]->rectTransform();
}

Vector2 PuzzleMask::MaskSize() const {
  const engine::RectTransform* rt = rectTrans ? rectTrans.get() : dynamic_cast<engine::RectTransform*>(transform());
  return rt ? rt->rect().size() : Vector2(1, 1);
}

Vector2 PuzzleMask::GetPivotPos(const engine::Vector2Int& pos, const Vector2& gridPos) const {
  const engine::RectTransform* rt = Unite(col * pos.y + pos.x);
  const Vector2 p = rt->anchoredPosition();
  const Vector2 s = rt->sizeDelta();
  // With box corner x 100, width 200 and gridPos.x 150, the box centre is 200 and the result
  // -0.25.
  return Vector2((gridPos.x - (p.x + s.x * 0.5f)) / s.x, (gridPos.y - (p.y + s.y * 0.5f)) / s.y);
}

Vector2 PuzzleMask::GetMaskPos(int index) const {
  const Vector2 m = MaskSize();
  const Vector2 p = Unite(index)->anchoredPosition();
  return Vector2(p.x / m.x, p.y / m.y);
}

Vector2 PuzzleMask::GetMaskSize(int index) const {
  const Vector2 m = MaskSize();
  const Vector2 s = Unite(index)->sizeDelta();
  return Vector2(s.x / m.x, s.y / m.y);
}

Vector2 PuzzleMask::GetMaskSizeDelta(int index) const { return Unite(index)->sizeDelta(); }

engine::Texture* PuzzleMask::MaskTexture(int index) const {
  // Called only for its checks: past it, the index is in range and the image is set.
  Unite(index);
  const engine::Sprite* sprite = unites[static_cast<size_t>(index)]->sprite.get();
  return sprite ? sprite->texture() : nullptr;
}

}  // namespace vantaro
