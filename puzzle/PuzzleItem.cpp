/*
 * Drives one piece from press to release. A drag starts in OnPointerDown on the board or in
 * SetDraging when the piece comes from the tray; both record where pointer and piece began, and
 * Follow then places the piece by the pointer's travel from there. The drag ends in Release, or in
 * Follow when a loose piece reaches the tray. OnPointerUp and Update can both notice the lifted
 * finger, and isDraging lets the first of them finish the drag. Members of a group follow the
 * pointer separately, but only the held one releases.
 */
#include "puzzle/PuzzleItem.h"

#include <algorithm>

#include "engine/asset/Material.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "puzzle/CompletePuzzle.h"
#include "puzzle/PuzzleManager.h"

namespace vantaro {

using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

void PuzzleItem::DeclareFields(engine::FieldList<PuzzleItem>& f) { f("img", &PuzzleItem::img); }

// Example: with the pointer at (120, 80) in the parent, a local position of (50, 20) and an
// anchored position of (30, 10), the anchor is (20, 10) and the result (100, 70). Without a
// rectangular parent the screen position comes back unchanged.
Vector2 PointerInAnchorFrame(const RectTransform* rt, const Vector2& screen, const engine::Camera* cam) {
  const auto* parent = dynamic_cast<const RectTransform*>(rt->parent());
  if (!parent) return screen;
  const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, cam);
  // The anchor reference point in the parent's space: where the anchored position starts.
  const Vector2 anchor = static_cast<Vector2>(rt->localPosition()) - rt->anchoredPosition();
  return local.value_or(Vector2()) - anchor;
}

void SetPieceMaterial(engine::Material& material, engine::Texture* alpha, const engine::Rect& rect) {
  material.SetTexture("_Alpha", alpha);
  material.SetVector("_Tiling", engine::Vector4(rect.width, rect.height, 0, 0));
  material.SetVector("_Offset", engine::Vector4(rect.x, rect.y, 0, 0));
}

namespace {
Vector2 PrimaryPointer() { return static_cast<Vector2>(engine::Input::mousePosition()); }

// Each piece writes its own mask and rectangle into its material, so sharing the configured one
// would change the other pieces as well.
engine::Material* CopyOf(const engine::Material* configured) {
  auto* copy = configured ? engine::New<engine::Material>(*configured) : engine::New<engine::Material>(std::string());
  return copy;
}
}  // namespace

void PuzzleItem::Init(PuzzleDataPtr _data, RectTransform* _parentTrans, RectTransform* _poolTrans,
                      RectTransform* _onDragParentTrans) {
  PuzzleManager* board = PuzzleManager::Existing();
  data = std::move(_data);
  if (img) img->texture = board ? board->mainTex : engine::Ref<engine::Texture>();

  PuzzleManager* b = board;
  if (b && b->shadowItem) {
    auto* copy = engine::Object::Instantiate(b->shadowItem.get(), nullptr);
    shadow = copy;
    if (copy) {
      // The shadow becomes a sibling, so the piece needs its parent before Init. The shadow does
      // not change layer with the piece, which is why PlaceShadow copies position and angle.
      copy->transform()->SetParent(transform()->parent(), false);
      copy->gameObject()->SetActive(false);
    }
  }

  material = CopyOf(img ? img->material.get() : nullptr);
  SetPieceMaterial(*material, data->maskTex.get(), data->rectUV);
  if (img) {
    img->material = material;
    img->rectTransform()->SetSizeDelta(data->imgSize);
  }
  if (shadow) {
    materialShadow = CopyOf(shadow->material.get());
    materialShadow->SetTexture("_Alpha", data->maskTex.get());
    shadow->material = materialShadow;
    shadow->rectTransform()->SetSizeDelta(data->imgSize);
  }

  parentTrans = _parentTrans;
  poolTrans = _poolTrans;
  onDragParentTrans = _onDragParentTrans;
  rectTrans = dynamic_cast<RectTransform*>(transform());
  // The rectangle is a square on the longer side, so the image fits at any quarter turn: 120 by 90
  // gives 120 by 120. It is sized before SetPivot, which divides by it.
  const float side = std::max(data->imgSize.x, data->imgSize.y);
  rectTrans->SetSizeDelta(Vector2(side, side));
  if (img) img->transform()->SetLocalEulerAngles(Vector3(0, 0, data->rotation * 90.0f));
  SetPivot();
}

// Puts the pivot at centerOffset, a fraction of the image size measured from the middle. With a
// 100 by 80 image, a 100 by 100 rectangle and the offset (0.1, 0), the pivot is (0.6, 0.5); at
// rotation 1 the offset becomes (0, 0.1), the sides swap, and the pivot is (0.5, 0.6). pivotOffSet
// holds the same point in lengths from the lower left corner, (60, 50) in the first case.
void PuzzleItem::SetPivot() {
  const Vector2 o = PuzzleManager::RotateVector2(data->centerOffset, data->rotation);
  Vector2 s = img ? img->rectTransform()->rect().size() : data->imgSize;
  if (data->rotation == 1 || data->rotation == 3) std::swap(s.x, s.y);
  const Vector2 r = rectTrans->rect().size();
  const Vector2 pivot((o.x * s.x + r.x * 0.5f) / r.x, (o.y * s.y + r.y * 0.5f) / r.y);
  rectTrans->SetPivot(pivot);
  pivotOffSet = Vector2::Scale(pivot, r);
}

bool PuzzleItem::Locked() const { return cp && cp->isComplete; }

void PuzzleItem::ShowShadow(bool on) {
  if (!shadow) return;
  shadow->gameObject()->SetActive(on);
  if (on) PlaceShadow();
}

void PuzzleItem::PlaceShadow() {
  if (!shadow || !img) return;
  shadow->transform()->SetPosition(img->transform()->position() + shadowOffset);
  shadow->transform()->SetLocalEulerAngles(img->transform()->localEulerAngles());
}

// Call this after any change of parent, because both start values are measured in the parent's
// frame. The press position is used for the start, so travel since the press is not lost, while
// cachePos is what Release compares to tell a tap from a drag.
void PuzzleItem::StartFollowing(engine::PointerEventData& eventData, bool withOther) {
  ShowShadow(true);
  isDraging = true;
  const engine::Camera* camera = eventData.pressEventCamera();
  PuzzleManager* board = PuzzleManager::Existing();
  if (!camera && board) camera = board->cam.get();
  startMouthPos = PointerInAnchorFrame(rectTrans.get(), eventData.pressPosition, camera);
  startRtPos = rectTrans->anchoredPosition();
  isWithOther = withOther;
  cachePos = eventData.position;
}

void PuzzleItem::OnPointerDown(engine::PointerEventData& eventData) {
  if (Locked() || !data || !rectTrans) return;
  // A snap still under way ends where it was going before the piece changes layer.
  engine::Tweens::Kill(rectTrans.get(), true);
  if (cp) cp->OnPointerDown(this, eventData);
  else if (onDragParentTrans) rectTrans->SetParent(onDragParentTrans.get(), true);
  StartFollowing(eventData, false);
}

void PuzzleItem::OnPointerDownWithOther(engine::PointerEventData& eventData) { StartFollowing(eventData, true); }

void PuzzleItem::OnPointerUpWithOther(engine::PointerEventData&, PuzzleItem*) {
  ShowShadow(false);
  isDraging = false;
}

void PuzzleItem::OnPointerUp(engine::PointerEventData& eventData) {
  // A release without a press of its own (the press went to the tray item) is the per-frame
  // check's business.
  if (!isDraging) return;
  // At a low frame rate the finger may have reached the tray since the last frame: one last step
  // hands the piece back there instead of dropping it on the board under the tray.
  if (!Follow()) return;
  Release(&eventData);
}

void PuzzleItem::Release(engine::PointerEventData* eventData) {
  if (Locked() || !data || !rectTrans) return;
  ShowShadow(false);
  isDraging = false;
  engine::PointerEventData none;
  // The parent is restored before the board is asked to snap, since the board compares the
  // anchored position with cell centres in its own frame.
  if (cp) cp->OnPointerUp(this, eventData ? *eventData : none);
  else if (parentTrans) rectTrans->SetParent(parentTrans.get(), true);
  PuzzleManager* board = PuzzleManager::Existing();
  if (!board) return;
  // A release less than 10 from the starting pointer position counts as a tap, provided turning is
  // enabled; otherwise the piece snaps.
  if (eventData && board->isRotate && Vector2::Distance(eventData->position, cachePos) < 10.0f) {
    board->OnPuzzleRotate(this);
  } else {
    board->OnPuzzleMove(this, false);
  }
}

void PuzzleItem::SetDraging(const Vector2& offSet) {
  if (!rectTrans || !data) return;
  if (onDragParentTrans) rectTrans->SetParent(onDragParentTrans.get(), true);
  gameObject()->SetActive(true);
  isDraging = true;
  isWithOther = false;
  PuzzleManager* board = PuzzleManager::Existing();
  const engine::Camera* camera = board ? board->cam.get() : nullptr;
  startMouthPos = PointerInAnchorFrame(rectTrans.get(), PrimaryPointer(), camera);
  // offSet is the grabbed point as a fraction of the rectangle. With a size of 100 by 100,
  // pivotOffSet (60, 50) and offSet (0.25, 0.5), the pivot goes (35, 0) from the pointer, which
  // leaves the grabbed point under the finger.
  startRtPos = startMouthPos + pivotOffSet - Vector2::Scale(offSet, rectTrans->rect().size());
  rectTrans->SetAnchoredPosition(startRtPos);
  ShowShadow(true);
  // Handed over in the frame the finger lifted: dropped where it is, not left hanging.
  if (engine::Input::GetMouseButtonUp(0)) Release(nullptr);
}

// Cells (1, 3) and (2, 2) each come after the other: the first is higher, the second further
// right.
int PuzzleItem::CompareTo(const PuzzleItem& other) const {
  return other.data->curPos.x < data->curPos.x || other.data->curPos.y < data->curPos.y ? 1 : -1;
}

void PuzzleItem::Update() {
  // Follow runs before the button test, so a drop happens at the latest pointer position, and its
  // false result stops a piece just handed to the tray from being released too.
  if (isDraging && rectTrans && Follow() && engine::Input::GetMouseButtonUp(0) && !isWithOther) Release(nullptr);
  if (shadow && shadow->gameObject()->activeSelf()) PlaceShadow();
}

bool PuzzleItem::Follow() {
  if (!rectTrans) return true;
  PuzzleManager* board = PuzzleManager::Existing();
  const engine::Camera* camera = board ? board->cam.get() : nullptr;
  const Vector2 pointer = PrimaryPointer();
  // Measured from the start of the drag and not added up frame by frame, so errors do not build
  // up.
  rectTrans->SetAnchoredPosition(PointerInAnchorFrame(rectTrans.get(), pointer, camera) - startMouthPos + startRtPos);
  // A piece in a group is not handed back, so joined pieces cannot return to the tray.
  if (cp || !poolTrans || !RectTransformUtility::RectangleContainsScreenPoint(poolTrans.get(), pointer, camera))
    return true;
  const Vector2 l =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTrans.get(), pointer, camera).value_or(Vector2());
  const Vector2 size = rectTrans->rect().size();
  // The local point is relative to the pivot; adding pivotOffSet measures it from the lower left
  // corner. For (-10, 20) with pivotOffSet (60, 50) and a size of 100 by 100, grab is (0.5, 0.7).
  const Vector2 grab((l.x + pivotOffSet.x) / size.x, (l.y + pivotOffSet.y) / size.y);
  gameObject()->SetActive(false);
  ShowShadow(false);
  isDraging = false;
  if (board) board->OnPuzzleMoveInPool(this, grab, pointer);
  return false;
}

void PuzzleItem::OnDestroy() { ReleaseMaterials(); }

// Pieces that never left the tray never woke, so they get no OnDestroy: their copies go with them.
PuzzleItem::~PuzzleItem() { ReleaseMaterials(); }

void PuzzleItem::ReleaseMaterials() {
  // The tests cover a piece whose Init did not run and one without a shadow.
  if (material) engine::Object::Destroy(material.get());
  if (materialShadow) engine::Object::Destroy(materialShadow.get());
}

}  // namespace vantaro
