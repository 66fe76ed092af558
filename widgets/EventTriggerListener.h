#pragma once
// EventTriggerListener: lets scripts react to pointer and selection events on any UI object. The
// relay receives the event system's events on its object and hands each to the callbacks of its
// kind, with the object that carries the relay (whichever child the pointer hit). While the pointer
// is pressed on the object, the held callback runs once per frame.
//
// The event system delivers no release to an object that is hidden or switched off: a relay
// disabled while pressed ends its press (onUp) and a drag in progress (onEndDrag) there, as a
// release would, and ignores the late release and drag events of that same gesture if it is
// shown again before the finger lifts. A relay that is being destroyed ends them silently.
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventInterfaces.h"
#include "script/Callback.h"

namespace vantaro {

class EventTriggerListener : public engine::MonoBehaviour,
                             public engine::IPointerClickHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerUpHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler,
                             public engine::ISelectHandler,
                             public engine::IUpdateSelectedHandler {
 public:
  // Callbacks get a copy of the event record: a script may keep it after the event.
  using VectorDelegate = script::CallbackList<engine::GameObject*, engine::PointerEventData>;
  using BaseDelegate = script::CallbackList<engine::GameObject*, engine::BaseEventData>;
  using Pointer = VectorDelegate::Entry;
  using Base = BaseDelegate::Entry;
  using Held = script::Callback<void()>;

  VectorDelegate onClick;
  VectorDelegate onDown;
  VectorDelegate onEnter;
  VectorDelegate onExit;
  VectorDelegate onUp;
  VectorDelegate onBeginDrag;
  VectorDelegate onDrag;
  VectorDelegate onEndDrag;
  Held onDowning;
  BaseDelegate onSelect;
  BaseDelegate onUpdateSelect;
  bool isOnDown = false;

  // The relay of `go`, added when it has none; null (with an error line) without an object.
  static EventTriggerListener* Get(engine::GameObject* go);

  void AddOnClickEvent(Pointer de) { onClick.Add(std::move(de)); }
  void RemoveOnClickEvent(const Pointer& de) { onClick.Remove(de); }
  void AddOnDownEvent(Pointer de) { onDown.Add(std::move(de)); }
  void RemoveOnDownEvent(const Pointer& de) { onDown.Remove(de); }
  void AddOnEnterEvent(Pointer de) { onEnter.Add(std::move(de)); }
  void RemoveOnEnterEvent(const Pointer& de) { onEnter.Remove(de); }
  void AddOnExitEvent(Pointer de) { onExit.Add(std::move(de)); }
  void RemoveOnExitEvent(const Pointer& de) { onExit.Remove(de); }
  void AddOnUpEvent(Pointer de) { onUp.Add(std::move(de)); }
  void RemoveOnUpEvent(const Pointer& de) { onUp.Remove(de); }
  void AddOnDragEvent(Pointer de) { onDrag.Add(std::move(de)); }
  void RemoveOnDragEvent(const Pointer& de) { onDrag.Remove(de); }
  void AddOnDragOutEvent(Pointer de) { onEndDrag.Add(std::move(de)); }
  void RemoveOnDragOutEvent(const Pointer& de) { onEndDrag.Remove(de); }
  void AddOnSelectEvent(Base de) { onSelect.Add(std::move(de)); }
  void RemoveOnSelectEvent(const Base& de) { onSelect.Remove(de); }
  void AddOnUpdateSelectEvent(Base de) { onUpdateSelect.Add(std::move(de)); }
  void RemoveOnUpdateSelectEvent(const Base& de) { onUpdateSelect.Remove(de); }
  void AddOnDowning(Held de) { onDowning = std::move(de); }

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnSelect(engine::BaseEventData& eventData) override;
  void OnUpdateSelected(engine::BaseEventData& eventData) override;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  engine::PointerEventData pressData_;  // the press, handed to onUp when a switch-off ends it
  engine::PointerEventData dragData_;   // the latest drag event, for onEndDrag likewise
  bool dragging_ = false;
  bool pressEnded_ = false;  // the press was ended by a switch-off; its release is not ours
  bool clickEnded_ = false;  // and for the click that follows that release
  bool dragEnded_ = false;   // the same for the drag
};

}  // namespace vantaro
