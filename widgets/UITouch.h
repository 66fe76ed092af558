#pragma once
// UITouch: forwards the press, release and drag events of its UI object to callbacks. The
// Set...Action calls append (the same callback twice runs twice); nothing removes.
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "script/Callback.h"

namespace vantaro {

class UITouch : public engine::MonoBehaviour,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler {
 public:
  // Callbacks get a copy of the event record, which a script may keep.
  using Action = script::CallbackList<engine::PointerEventData>;

  std::string typeName() const override { return "UITouch"; }

  Action onBeginDrag, onDrag, onEndDrag, onPointerDown, onPointerUp;

  void SetBeginDragAction(Action::Entry action) { onBeginDrag.Add(std::move(action)); }
  void SetDragAction(Action::Entry action) { onDrag.Add(std::move(action)); }
  void SetEndDragAction(Action::Entry action) { onEndDrag.Add(std::move(action)); }
  void SetOnPointerDownAction(Action::Entry action) { onPointerDown.Add(std::move(action)); }
  void SetOnPointerUpAction(Action::Entry action) { onPointerUp.Add(std::move(action)); }

  void OnBeginDrag(engine::PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(engine::PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(engine::PointerEventData& e) override { onEndDrag.Invoke(e); }
  void OnPointerDown(engine::PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(engine::PointerEventData& e) override { onPointerUp.Invoke(e); }
};

}  // namespace vantaro
