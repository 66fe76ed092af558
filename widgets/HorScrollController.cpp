/*
 * Drives a horizontal pager: a strip of equally wide pages follows the pointer during a drag and
 * then glides to a page. At rest the strip's x is -itemWidth * CurIndex. A drag release or
 * MoveToPage chooses the index through SetCurIndex, StartGlide reports it and sets isMoving, and
 * Update moves the strip and reports the arrival. Start measures itemWidth, on which the other
 * steps depend.
 */
#include "widgets/HorScrollController.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {

using engine::Vector2;


namespace {
Vector2 Pointer() {
  const engine::Vector3 p = engine::Input::mousePosition();
  return Vector2(p.x, p.y);
}
}  // namespace

void HorScrollController::DeclareFields(engine::FieldList<HorScrollController>& f) {
  f("m_items", &HorScrollController::m_items)("selfCanDrag", &HorScrollController::selfCanDrag)(
      "startIndex", &HorScrollController::startIndex)("s_rect", &HorScrollController::s_rect)(
      "minMaxIndex", &HorScrollController::minMaxIndex);
}

// Both limits are inclusive, whether they come from the page count or from minMaxIndex.
void HorScrollController::SetCurIndex(int value) {
  int low = 0;
  int high = PageCount() - 1;
  if (!WholeList()) low = minMaxIndex.x, high = minMaxIndex.y;
  // An empty strip has no page to clamp to; page 0 stands for it.
  CurIndex = high < low ? low : std::clamp(value, low, high);
}

float HorScrollController::StripX() const {
  const engine::RectTransform* strip = s_rect.get();
  return strip ? strip->anchoredPosition().x : 0.0f;
}

void HorScrollController::SetStripX(float x) {
  if (engine::RectTransform* strip = s_rect.get()) strip->SetAnchoredPosition(Vector2(x, strip->anchoredPosition().y));
}

// Three pages of width 800 make a strip of 2400. Each page gets this object's own size as its
// layout minimum, through a LayoutElement that is added if absent.
void HorScrollController::FitPages() {
  auto* own = dynamic_cast<engine::RectTransform*>(transform());
  if (engine::RectTransform* strip = s_rect.get())
    strip->SetSizeDelta(Vector2(itemWidth * static_cast<float>(PageCount()), strip->sizeDelta().y));
  if (own == nullptr) return;
  const engine::Rect r = own->rect();
  for (const engine::Ref<engine::GameObject>& ref : m_items) {
    engine::GameObject* page = ref.get();
    if (page == nullptr) continue;
    auto* element = page->GetComponent<engine::LayoutElement>();
    if (element == nullptr) element = page->AddComponent<engine::LayoutElement>();
    if (element == nullptr) continue;
    element->minWidth = r.width;
    element->minHeight = r.height;
  }
}

// The width must be known before the pages are fitted and the strip placed. The strip jumps to the
// start page without a glide: page 2 at width 800 puts it at -1600.
void HorScrollController::Start() {
  SetCurIndex(startIndex);
  auto* own = dynamic_cast<engine::RectTransform*>(transform());
  itemWidth = own ? own->rect().width : 0.0f;
  handMoveMinValue = itemWidth * 0.5f;
  FitPages();
  SetStripX(-itemWidth * static_cast<float>(CurIndex));
  if (OnMoveEndHandler) OnMoveEndHandler(CurIndex);
}

void HorScrollController::SetItems(const std::vector<engine::Ref<engine::GameObject>>& newItems) {
  m_items = newItems;
  FitPages();
}

void HorScrollController::StartGlide() {
  if (OnMoveHandler) {
    const engine::Ref<HorScrollController> self(this);
    // Called through a copy, since the handler may replace the field or destroy this object while
    // it runs.
    const MoveHandler report = OnMoveHandler;
    report(CurIndex);
    if (!self) return;  // the handler destroyed the pager
  }
  isMoving = true;
}

void HorScrollController::MoveToPage(int index) {
  if (index == CurIndex) return;
  SetCurIndex(index);
  StartGlide();
}

void HorScrollController::Update() {
  if (!isMoving) return;
  // Offsets are positive here, the negated strip x. Each frame covers a share of the remaining
  // distance, so the glide slows down towards the page and needs kSnap to finish.
  const float p = -StripX();
  const float t = itemWidth * static_cast<float>(CurIndex);
  if (std::fabs(p - t) > kSnap) {
    SetStripX(-engine::Mathf::Lerp(p, t, engine::Time::deltaTime() * kGlideSpeed));
    return;
  }
  SetStripX(-t);
  // Cleared before the callback, so that a handler calling MoveToPage can start a new glide.
  isMoving = false;
  if (OnMoveEndHandler) OnMoveEndHandler(CurIndex);
}

void HorScrollController::OnBeginDrag(engine::PointerEventData&) {
  if (!selfCanDrag) return;
  startPointScr = Pointer();
  if (const engine::RectTransform* strip = s_rect.get()) startRectPosition = strip->anchoredPosition();
  // Stops a running glide, which would otherwise pull the strip away from the pointer.
  isMoving = false;
  oldPos = Pointer();
}

void HorScrollController::OnDrag(engine::PointerEventData&) {
  if (!selfCanDrag) return;
  newPos = Pointer();
  // Measured from the start of the drag, not summed up per event, so movement beyond a limit does
  // not shift the strip against the pointer.
  float x = startRectPosition.x + (newPos.x - startPointScr.x);
  // Three pages of width 800 allow -1600 to 0. The inner min keeps the lower bound at 0 for an
  // empty list, as std::clamp needs ordered bounds.
  if (WholeList()) x = std::clamp(x, std::min(0.0f, itemWidth * (1.0f - PageCount())), 0.0f);
  else {
    const float a = -itemWidth * static_cast<float>(minMaxIndex.y);
    const float b = -itemWidth * static_cast<float>(minMaxIndex.x);
    x = std::clamp(x, std::min(a, b), std::max(a, b));
  }
  SetStripX(x);
  // Only the latest step is kept; OnEndDrag judges a flick by it.
  deltaPosition = newPos - oldPos;
  oldPos = newPos;
}

void HorScrollController::OnEndDrag(engine::PointerEventData&) {
  if (!selfCanDrag) return;
  // A fast release turns one page however far the strip was dragged; moving right goes back a
  // page. The reset keeps this step from counting in a later release.
  if (std::fabs(deltaPosition.x) > kFlick) {
    SetCurIndex(deltaPosition.x > 0.0f ? CurIndex - 1 : CurIndex + 1);
    deltaPosition = Vector2::zero();
  } else if (itemWidth > 0.0f) {
    // Otherwise the nearest page wins: offset 1300 at width 800 is 1.625, so page 2, 300 away and
    // within the 400 limit.
    const float a = -StripX() / itemWidth;
    const int b = engine::Mathf::RoundToInt(a);
    if (std::fabs(-StripX() - itemWidth * static_cast<float>(b)) <= handMoveMinValue) SetCurIndex(b);
  }
  // Runs even when the index is unchanged, to bring the strip back onto its page.
  StartGlide();
}

}  // namespace vantaro
