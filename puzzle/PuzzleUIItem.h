#pragma once
// PuzzleUIItem: a cell of the tray showing one piece record. From the first movement of the finger
// it decides whether the finger scrolls the tray (mainly sideways) or carries the piece (upwards or
// downwards); a carried piece that leaves the tray is handed to the board under the finger.
#include <functional>
#include <memory>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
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

class PuzzleUIItem : public engine::MonoBehaviour,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IInitializePotentialDragHandler {
 public:
  using EventCallback = std::function<void(engine::PointerEventData&)>;
  static constexpr float kSide = 180.0f;

  std::string typeName() const override { return "PuzzleUIItem"; }
  static void DeclareFields(engine::FieldList<PuzzleUIItem>& f);

  engine::Ref<engine::RawImage> img;
  PuzzleDataPtr data;
  int dragMode = 0;  // 0 undecided, 1 scrolling, 2 carrying inside the tray, 3 handed to the board
  bool hasInit = false;
  EventCallback onCellBeginDrag, onCellDrag, onCellEndDrag, OnCellInitializePotentialDrag;
  engine::Ref<engine::RectTransform> poolRectTrans;
  engine::Ref<engine::RectTransform> parentRectTrans;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::Material> material;
  engine::Vector2 lastDragPos{9999.0f, 9999.0f};
  engine::Vector2 startRtPos;
  std::shared_ptr<engine::PointerEventData> cacheData;
  bool isDraging = false;
  engine::Vector2 pivotOffSet;
  engine::Vector2 startMouthPos;

  void Init(EventCallback _onCellBeginDrag, EventCallback _onCellDrag, EventCallback _onCellEndDrag,
            EventCallback _OnCellInitializePotentialDrag, engine::RectTransform* _parentRectTrans);
  void SetData(PuzzleDataPtr _data);
  void SetDraging(const engine::Vector2& offSet);

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData&) override {}
  void OnEndDrag(engine::PointerEventData&) override {}
  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;

  void Update() override;
  void OnDestroy() override;

 private:
  // One step of the drag at the current pointer: picks the gesture, carries the item, hands the
  // piece to the board once the pointer leaves the tray (false then: the item let go).
  bool Follow();
  void Release(engine::PointerEventData& eventData);
  const engine::Camera* Cam() const;
};

}  // namespace vantaro
