#pragma once
// The event handler interfaces. A component that implements one receives that event when the event
// system delivers it to its object (the nearest object up the hierarchy of the hit with a handler
// for it). Scripts and other components may call the handlers directly.
#include "engine/ui/EventData.h"

namespace engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

#define ENGINE_UI_HANDLER(Interface, Method, Data)    \
  class Interface : public virtual IEventSystemHandler { \
   public:                                            \
    virtual void Method(Data& eventData) = 0;         \
  }

ENGINE_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData);
ENGINE_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData);
ENGINE_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData);
ENGINE_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData);
ENGINE_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData);
ENGINE_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData);
ENGINE_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData);
ENGINE_UI_HANDLER(IDragHandler, OnDrag, PointerEventData);
ENGINE_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData);
ENGINE_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData);
ENGINE_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData);
ENGINE_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData);
ENGINE_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData);

#undef ENGINE_UI_HANDLER

}  // namespace engine
