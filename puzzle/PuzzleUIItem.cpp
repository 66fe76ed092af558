#include "puzzle/PuzzleUIItem.h"

#include <cmath>

#include "engine/asset/Material.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTweens.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"

namespace vantaro {

using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;

void PuzzleUIItem::DeclareFields(engine::FieldList<PuzzleUIItem>& f) { f("img", &PuzzleUIItem::img); }

const engine::Camera* PuzzleUIItem::Cam() const {
  PuzzleManager* board = PuzzleManager::Existing();
  return board ? board->cam.get() : nullptr;
}

void PuzzleUIItem::Init(EventCallback _onCellBeginDrag, EventCallback _onCellDrag, EventCallback _onCellEndDrag,
                        EventCallback _OnCellInitializePotentialDrag, RectTransform* _parentRectTrans) {
  onCellBeginDrag = std::move(_onCellBeginDrag);
  onCellDrag = std::move(_onCellDrag);
  onCellEndDrag = std::move(_onCellEndDrag);
  OnCellInitializePotentialDrag = std::move(_OnCellInitializePotentialDrag);
  poolRectTrans = _parentRectTrans;
  rectTrans = dynamic_cast<RectTransform*>(transform());
  parentRectTrans = dynamic_cast<RectTransform*>(transform()->parent());
  hasInit = true;
}

void PuzzleUIItem::SetData(PuzzleDataPtr _data) {
  data = std::move(_data);
  if (!data) return;
  PuzzleManager* board = PuzzleManager::Existing();
  if (!rectTrans) rectTrans = dynamic_cast<RectTransform*>(transform());
  if (img) {
    img->texture = board ? board->mainTex : engine::Ref<engine::Texture>();
    if (!material) {
      const engine::Material* configured = img->material.get();
      material = configured ? engine::New<engine::Material>(*configured) : engine::New<engine::Material>(std::string());
    }
    SetPieceMaterial(*material, data->maskTex.get(), data->rectUV);
    img->material = material;
    const float w = data->imgSize.x, h = data->imgSize.y;
    if (w > 0.0f && h > 0.0f)
      img->rectTransform()->SetSizeDelta(w < h ? Vector2(w * kSide / h, kSide) : Vector2(kSide, h * kSide / w));
    img->transform()->SetLocalEulerAngles(engine::Vector3(0, 0, data->rotation * 90.0f));
  }
  if (rectTrans) {
    rectTrans->SetSizeDelta(Vector2(kSide, kSide));
    pivotOffSet = Vector2::Scale(rectTrans->pivot(), Vector2(kSide, kSide));
  }
}

void PuzzleUIItem::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
  if (OnCellInitializePotentialDrag) OnCellInitializePotentialDrag(eventData);
}

void PuzzleUIItem::OnPointerDown(engine::PointerEventData& eventData) {
  if (!rectTrans) return;
  // The list view sets its items' pivots after filling them: read it now.
  pivotOffSet = Vector2::Scale(rectTrans->pivot(), rectTrans->rect().size());
  transform()->SetAsLastSibling();
  isDraging = true;
  const engine::Camera* camera = eventData.pressEventCamera();
  if (!camera) camera = Cam();
  startMouthPos = PointerInAnchorFrame(rectTrans.get(), eventData.pressPosition, camera);
  if (onCellBeginDrag) onCellBeginDrag(eventData);
  cacheData = std::make_shared<engine::PointerEventData>(eventData);
  startRtPos = rectTrans->anchoredPosition();
}

void PuzzleUIItem::OnPointerUp(engine::PointerEventData& eventData) {
  if (!isDraging) return;  // already released by the per-frame check
  // At a low frame rate the finger may have left the tray since the last frame: one last step
  // hands the piece over to the board (which drops it this frame) instead of sliding it back.
  if (!Follow()) return;
  Release(eventData);
}

void PuzzleUIItem::Release(engine::PointerEventData& eventData) {
  if (dragMode == 2 && rectTrans) engine::DOAnchorPos(rectTrans.get(), startRtPos, PuzzleManager::animTime);
  isDraging = false;
  dragMode = 0;
  lastDragPos = Vector2(9999.0f, 9999.0f);
  if (onCellEndDrag) onCellEndDrag(eventData);
}

void PuzzleUIItem::SetDraging(const Vector2& offSet) {
  if (!rectTrans) rectTrans = dynamic_cast<RectTransform*>(transform());
  pivotOffSet = Vector2::Scale(rectTrans->pivot(), rectTrans->rect().size());
  transform()->SetAsLastSibling();
  isDraging = true;
  startRtPos = rectTrans->anchoredPosition();
  startMouthPos = startRtPos - pivotOffSet + Vector2::Scale(offSet, rectTrans->rect().size());
  cacheData = std::make_shared<engine::PointerEventData>();
  cacheData->position = cacheData->pressPosition = static_cast<Vector2>(engine::Input::mousePosition());
  dragMode = 2;
  const Vector2 pointer = static_cast<Vector2>(engine::Input::mousePosition());
  rectTrans->SetAnchoredPosition(PointerInAnchorFrame(rectTrans.get(), pointer, Cam()) - startMouthPos + startRtPos);
  // Handed back in the frame the finger lifted (it reached the tray and let go at once): the
  // piece slides into its slot rather than hanging under a finger that is gone.
  if (engine::Input::GetMouseButtonUp(0)) {
    const std::shared_ptr<engine::PointerEventData> event = cacheData;  // a callback may re-target this item
    Release(*event);
  }
}

void PuzzleUIItem::Update() {
  if (!isDraging || !rectTrans) return;
  if (!Follow()) return;
  if (isDraging && engine::Input::GetMouseButtonUp(0)) {
    const std::shared_ptr<engine::PointerEventData> event = cacheData;  // a callback may re-target this item
    Release(*event);
  }
}

bool PuzzleUIItem::Follow() {
  // Keep the event alive across the calls below: a callback may re-target this item.
  std::shared_ptr<engine::PointerEventData> event = cacheData;
  if (!event) event = cacheData = std::make_shared<engine::PointerEventData>();
  const Vector2 pointer = static_cast<Vector2>(engine::Input::mousePosition());
  event->delta = Vector2(0, 0);
  event->position = pointer;
  if (dragMode == 0) {
    if (!(lastDragPos == Vector2(9999.0f, 9999.0f))) {
      if (std::fabs(pointer.y - lastDragPos.y) > 10.0f) {
        dragMode = 2;
        transform()->SetAsLastSibling();
      } else if (std::fabs(pointer.x - lastDragPos.x) > 5.0f) {
        dragMode = 1;
      }
    }
    lastDragPos = pointer;
  }
  if (dragMode == 1 && onCellDrag) onCellDrag(*event);
  if (dragMode == 2) {
    const engine::Camera* camera = Cam();
    rectTrans->SetAnchoredPosition(PointerInAnchorFrame(rectTrans.get(), pointer, camera) - startMouthPos + startRtPos);
    if (poolRectTrans && !RectTransformUtility::RectangleContainsScreenPoint(poolRectTrans.get(), pointer, camera)) {
      dragMode = 3;
      Release(*event);
      const Vector2 l =
          RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTrans.get(), pointer, camera).value_or(Vector2());
      const Vector2 size = rectTrans->rect().size();
      const Vector2 grab((l.x + pivotOffSet.x) / size.x, (l.y + pivotOffSet.y) / size.y);
      // The list view places items only along the list: the carried item goes back to its slot at
      // once (no slide, the piece has left the tray).
      rectTrans->SetAnchoredPosition(startRtPos);
      PuzzleDataPtr record = data;
      if (PuzzleManager* board = PuzzleManager::Existing(); board && record) board->OnPuzzleMoveOutPool(record, grab);
      return false;
    }
  }
  return true;
}

void PuzzleUIItem::OnDestroy() {
  if (material) engine::Object::Destroy(material.get());
}

}  // namespace vantaro
