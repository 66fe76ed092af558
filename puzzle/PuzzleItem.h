#pragma once
// PuzzleItem: a piece on the board. It shows the board's picture through its own material copy
// (the piece's part of the picture, alpha from its outline), owns a drop shadow, follows the
// finger while dragged, hands itself back to the tray when dragged over it, and on release asks
// the board to rotate it (a tap) or to snap it.
#include <memory>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/asset/Material.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventInterfaces.h"
#include "puzzle/PuzzleData.h"

namespace engine {
class Material;
class RawImage;
class RectTransform;
}  // namespace engine

namespace vantaro {

class CompletePuzzle;

class PuzzleItem : public engine::MonoBehaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  ~PuzzleItem() override;
  std::string typeName() const override { return "PuzzleItem"; }
  static void DeclareFields(engine::FieldList<PuzzleItem>& f);

  engine::Ref<engine::RawImage> img;
  PuzzleDataPtr data;
  std::shared_ptr<CompletePuzzle> cp;
  engine::Ref<engine::RectTransform> parentTrans;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::RectTransform> poolTrans;
  engine::Ref<engine::RectTransform> onDragParentTrans;
  engine::Vector2 pivotOffSet;
  engine::Ref<engine::RawImage> shadow;
  engine::Vector3 shadowOffset{0.05f, -0.05f, 0.0f};
  engine::Ref<engine::Material> material;
  engine::Ref<engine::Material> materialShadow;
  bool isDraging = false;
  engine::Vector2 cachePos;
  engine::Vector2 startMouthPos;
  engine::Vector2 startRtPos;
  bool isWithOther = false;

  void Init(PuzzleDataPtr _data, engine::RectTransform* _parentTrans, engine::RectTransform* _poolTrans,
            engine::RectTransform* _onDragParentTrans);
  void SetPivot();
  void SetDraging(const engine::Vector2& offSet);
  void OnPointerDownWithOther(engine::PointerEventData& eventData);
  void OnPointerUpWithOther(engine::PointerEventData& eventData, PuzzleItem* _other);
  // 1 when `other` lies left of or below this piece, else -1; never 0 and not a consistent order.
  int CompareTo(const PuzzleItem& other) const;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  // The release; without an event (the per-frame check) it always snaps.
  void Release(engine::PointerEventData* eventData);

  void Update() override;
  void OnDestroy() override;

 private:
  // One step of a drag at the current pointer: carries the piece, and hands it back to the tray
  // once a loose piece is over it (false then: the piece let go).
  bool Follow();
  void ReleaseMaterials();
  bool Locked() const;
  void StartFollowing(engine::PointerEventData& eventData, bool withOther);
  void PlaceShadow();
  void ShowShadow(bool on);
};

// The pointer's screen position in `rt`'s anchored frame (the frame its anchoredPosition is
// measured in), through `cam`.
engine::Vector2 PointerInAnchorFrame(const engine::RectTransform* rt, const engine::Vector2& screen,
                                     const engine::Camera* cam);
// The material copy that cuts a piece out of the picture: "_Alpha" the outline, "_Tiling" and
// "_Offset" the rectangle's size and position.
void SetPieceMaterial(engine::Material& material, engine::Texture* alpha, const engine::Rect& rect);

}  // namespace vantaro
