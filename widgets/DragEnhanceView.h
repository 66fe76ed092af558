/*
 * Relays drag events from its own object to the assigned EnhanceScrollView. Each move passes the
 * event data on, while the end of a drag is a bare notice. As long as no view is assigned, drags
 * do nothing.
 */
#pragma once
// DragEnhanceView: a drag surface that turns a carousel view.
#include "engine/carousel/EnhanceScrollView.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace vantaro {

class DragEnhanceView : public engine::MonoBehaviour,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
 public:
  std::string typeName() const override { return "DragEnhanceView"; }

  engine::Ref<engine::EnhanceScrollView> enhanceScrollView;

  void SetScrollView(engine::EnhanceScrollView* view) { enhanceScrollView = engine::Ref<engine::EnhanceScrollView>(view); }

  // The view is told only of moves and the end, but the interface still has to be implemented.
  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData& eventData) override {
    if (engine::EnhanceScrollView* view = enhanceScrollView.get()) view->OnDragEnhanceViewMove(eventData);
  }
  void OnEndDrag(engine::PointerEventData&) override {
    if (engine::EnhanceScrollView* view = enhanceScrollView.get()) view->OnDragEnhanceViewEnd();
  }
};

}  // namespace vantaro
