#pragma once
// HorScrollController: a pager over a horizontal strip of equally wide pages (the children of
// s_rect). The finger drags the strip; on release it glides to a whole page: the next or previous
// one after a flick (more than 10 pixels in the last drag step), otherwise the nearest one. Pages
// may be restricted to minMaxIndex (x..y; x == y allows every page).
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "script/Callback.h"

namespace engine {
class RectTransform;
}

namespace vantaro {

class HorScrollController : public engine::MonoBehaviour,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
 public:
  using MoveHandler = script::Callback<void(int index)>;
  using MoveEndHandler = script::Callback<void(int index)>;
  static constexpr float kFlick = 10.0f;
  static constexpr float kSnap = 10.0f;
  static constexpr float kGlideSpeed = 15.0f;

  std::string typeName() const override { return "HorScrollController"; }
  static void DeclareFields(engine::FieldList<HorScrollController>& f);

  std::vector<engine::Ref<engine::GameObject>> m_items;
  bool selfCanDrag = true;
  int startIndex = 0;
  engine::Ref<engine::RectTransform> s_rect;
  engine::Vector2Int minMaxIndex;
  MoveHandler OnMoveHandler;
  MoveEndHandler OnMoveEndHandler;
  float handMoveMinValue = 350.0f;
  engine::Vector2 startRectPosition;
  engine::Vector2 deltaPosition;
  int CurIndex = 0;
  engine::Vector2 startPointScr;
  bool isMoving = false;
  float itemWidth = 0.0f;
  engine::Vector2 oldPos, newPos;

  int curIndex() const { return CurIndex; }
  // Clamped to the allowed pages.
  void SetCurIndex(int value);

  void SetItems(const std::vector<engine::Ref<engine::GameObject>>& newItems);
  void MoveToPage(int index);
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

  void Start() override;
  void Update() override;

 private:
  bool WholeList() const { return minMaxIndex.x == minMaxIndex.y; }
  int PageCount() const { return static_cast<int>(m_items.size()); }
  void FitPages();
  void SetStripX(float x);
  float StripX() const;
  void StartGlide();
};

}  // namespace vantaro
