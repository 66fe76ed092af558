// The UI layer as scripts see it: RectTransform, Canvas, CanvasScaler, CanvasGroup, Graphic, Image,
// RawImage, Text, Font, Selectable, Button, Slider, LayoutElement, their events, the static class
// RectTransformUtility and the UI tweens (DOAnchorPos, DOSizeDelta, DOFade, DOColor).
//
// Control events (button.onClick, slider.onValueChanged) are handles on their control: a handle
// kept after the control is destroyed raises "object has been destroyed" when used.
// RemoveListener takes out the most recent registration of the same script function.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "engine/asset/Resources.h"
#include "script/Lua.h"

namespace script::detail {

// Declared in script::detail and not in the unnamed namespace below, where it would name a
// different function with internal linkage and the call in RegisterUi would find no definition.
void RegisterEventSystem(State& state);

namespace {

using engine::Button;
using engine::Camera;
using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasScaler;
using engine::Color;
using engine::Graphic;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Slider;
using engine::Vector2;
using engine::Vector3;

// The identity a script function is found by again.
template <class F>
std::pair<const void*, const void*> KeyOf(const F& callback) {
  // UIEvent compares both halves of the pair, so a function has to give the same pair when it is
  // added and when it is removed. A callback with no Lua function behind it gets a null key: it
  // can still be added, but UIEvent::RemoveListener returns false at once for a null key, which
  // leaves RemoveAllListeners to take it out.
  if (const LuaFunction* lua = callback.lua()) return {IdentityOf(*lua), CoreOf(*lua)};
  return {nullptr, nullptr};
}

// Turns a handle's Ref into a reference for one call. The Ref is looked at again on each use,
// because the control can be destroyed between two script lines that use the same handle.
template <class Owner>
Owner& Live(const engine::Ref<Owner>& owner) {
  Owner* o = owner.get();
  if (o == nullptr) throw Error("object has been destroyed");
  return *o;
}

// Holds no listeners of its own. It refers to the button, so handles from two separate reads of
// onClick act on the same list.
struct ButtonClickedEvent {
  engine::Ref<Button> owner;
};
// A type separate from ButtonClickedEvent because its listeners take a float and its Invoke needs
// an argument.
struct SliderEvent {
  engine::Ref<Slider> owner;
};
// The variant whose listeners receive a Vector2.
struct ScrollRectEvent {
  engine::Ref<engine::ScrollRect> owner;
};
// An empty tag: it gives Class<> a type under which the static functions can be registered.
struct RectTransformUtilityClass {};

// Registers the button and slider handles. Their methods resolve the owner through Live and
// forward to the UIEvent stored in the control, so listeners added by scripts share one list, and
// one running order, with those added from C++.
void BindEvents(State& s) {
  Class<ButtonClickedEvent>(s, "ButtonClickedEvent")
      .Method("AddListener",
              [](ButtonClickedEvent& e, Callback<void()> f) {
                // An empty callback is dropped before Live runs, so adding nothing stays silent
                // even on a destroyed button. The test is needed here: the lambda wrapped around f
                // below is not empty itself, so UIEvent's own check would let it in and f would be
                // called at the next Invoke.
                if (f.empty()) return;
                const auto [key, scope] = KeyOf(f);
                // The key comes from f and not from the wrapper, since each AddListener call makes
                // a new lambda that could not be compared later. Capturing f by value gives the
                // listener its own copy, which is still there after this call has returned.
                Live(e.owner).onClick.AddListener([f] { f(); }, key, scope);
              })
      .Method("RemoveListener",
              [](ButtonClickedEvent& e, Callback<void()> f) {
                const auto [key, scope] = KeyOf(f);
                // The script learns whether a listener was found. With one function added twice
                // the count is 2; the first removal returns true and leaves 1, the second returns
                // true and leaves 0, and a third returns false.
                return Live(e.owner).onClick.RemoveListener(key, scope);
              })
      .Method("RemoveAllListeners", [](ButtonClickedEvent& e) { Live(e.owner).onClick.RemoveAllListeners(); })
      .Method("Invoke", [](ButtonClickedEvent& e) { Live(e.owner).onClick.Invoke(); })
      .Method("GetListenerCount", [](ButtonClickedEvent& e) { return Live(e.owner).onClick.listenerCount(); });
  // The same set of methods with a float payload. Invoke called by a script hands v to the
  // listeners and does not itself go through Slider::SetValue, so the slider's value need not
  // equal what the listeners are told.
  Class<SliderEvent>(s, "SliderEvent")
      .Method("AddListener",
              [](SliderEvent& e, Callback<void(float)> f) {
                if (f.empty()) return;
                const auto [key, scope] = KeyOf(f);
                Live(e.owner).onValueChanged.AddListener([f](float v) { f(v); }, key, scope);
              })
      .Method("RemoveListener",
              [](SliderEvent& e, Callback<void(float)> f) {
                // This Callback is a new object, not the one given to AddListener. The match works
                // because KeyOf looks through it to the Lua function underneath.
                const auto [key, scope] = KeyOf(f);
                return Live(e.owner).onValueChanged.RemoveListener(key, scope);
              })
      .Method("RemoveAllListeners", [](SliderEvent& e) { Live(e.owner).onValueChanged.RemoveAllListeners(); })
      .Method("Invoke", [](SliderEvent& e, float v) { Live(e.owner).onValueChanged.Invoke(v); })
      .Method("GetListenerCount", [](SliderEvent& e) { return Live(e.owner).onValueChanged.listenerCount(); });
}

// Registers the scroll view together with its event handle and movement enum. Settings are bound
// as plain fields, the scroll positions through the component's own getters and setters, and the
// object links as pointers read from their references.
void BindScrollRect(State& s) {
  using engine::ScrollRect;
  Class<ScrollRectEvent>(s, "ScrollRectEvent")
      .Method("AddListener",
              [](ScrollRectEvent& e, Callback<void(Vector2)> f) {
                if (f.empty()) return;
                const auto [key, scope] = KeyOf(f);
                // The position is passed on by value, so a script that changes the vector it
                // receives does not affect what the next listener gets.
                Live(e.owner).onValueChanged.AddListener([f](Vector2 v) { f(v); }, key, scope);
              })
      .Method("RemoveListener",
              [](ScrollRectEvent& e, Callback<void(Vector2)> f) {
                const auto [key, scope] = KeyOf(f);
                return Live(e.owner).onValueChanged.RemoveListener(key, scope);
              })
      .Method("RemoveAllListeners", [](ScrollRectEvent& e) { Live(e.owner).onValueChanged.RemoveAllListeners(); })
      .Method("Invoke", [](ScrollRectEvent& e, const Vector2& v) { Live(e.owner).onValueChanged.Invoke(v); })
      .Method("GetListenerCount", [](ScrollRectEvent& e) { return Live(e.owner).onValueChanged.listenerCount(); });
  // Names are paired with the C++ enumerators and not with numbers, so moving an enumerator in the
  // C++ enum keeps the pairing right, while changing a string here breaks the scripts that use it.
  Enum<ScrollRect::MovementType>(s, "MovementType", {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                     {"Elastic", ScrollRect::MovementType::Elastic},
                                                     {"Clamped", ScrollRect::MovementType::Clamped}});
  // The getters of content and viewport call get() at the time of the read, so a script sees what
  // the reference resolves to then; assigning points the reference at another RectTransform.
  // viewRect and onValueChanged are given a getter alone, so scripts cannot replace them.
  Class<ScrollRect>(s, "ScrollRect")
      .Base<engine::MonoBehaviour>()
      .Property("content", [](const ScrollRect& r) { return r.content.get(); },
                [](ScrollRect& r, RectTransform* c) { r.content = c; })
      .Property("viewport", [](const ScrollRect& r) { return r.viewport.get(); },
                [](ScrollRect& r, RectTransform* v) { r.viewport = v; })
      .Property("viewRect", &ScrollRect::viewRect)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Field("velocity", &ScrollRect::velocity)
      .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                &ScrollRect::SetVerticalNormalizedPosition)
      .Property("onValueChanged", [](ScrollRect& r) { return ScrollRectEvent{engine::Ref<ScrollRect>(&r)}; })
      .Method("StopMovement", &ScrollRect::StopMovement)
      .Method("OnInitializePotentialDrag", &ScrollRect::OnInitializePotentialDrag)
      .Method("OnBeginDrag", &ScrollRect::OnBeginDrag)
      .Method("OnDrag", &ScrollRect::OnDrag)
      .Method("OnEndDrag", &ScrollRect::OnEndDrag)
      .Method("OnScroll", &ScrollRect::OnScroll);
}

// Registers RectTransform, its two enums and the screen point helpers. Anchors, pivot, size,
// position and offsets are bound as getter and setter pairs, so script writes pass through the Set
// methods of RectTransform. rect has a getter alone: a script changes it by way of the other
// properties or the two sizing methods.
void BindRects(State& s) {
  Class<RectTransform>(s, "RectTransform")
      .Base<engine::Transform>()
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D)
      .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
      .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
      .Property("rect", &RectTransform::rect)
      // The four corners bottom-left, top-left, top-right, bottom-right as a list; a table passed in
      // is not filled (scripts take the result).
      .Method("GetWorldCorners", [](const RectTransform& r) {
        // The corners are copied in their order into a vector, the form that goes back to the
        // script as a list. It is a snapshot: moving the rectangle later leaves the list as it
        // was.
        const auto c = r.GetWorldCorners();
        return std::vector<Vector3>(c.begin(), c.end());
      })
      .Method("GetLocalCorners", [](const RectTransform& r) {
        const auto c = r.GetLocalCorners();
        return std::vector<Vector3>(c.begin(), c.end());
      })
      // Axis: 0 horizontal, 1 vertical; edge: 0 left, 1 right, 2 top, 3 bottom.
      .Method("SetSizeWithCurrentAnchors",
              [](RectTransform& r, int axis, float size) {
                // The script passes a bare number, and casting one out of range would give an Axis
                // that names no enumerator. Hence the test comes before the cast: 0 and 1 pass,
                // while -1 and 2 raise the error and leave the rectangle untouched.
                if (axis < 0 || axis > 1) throw Error("RectTransform.SetSizeWithCurrentAnchors: axis must be 0 or 1");
                r.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
              })
      .Method("SetInsetAndSizeFromParentEdge",
              [](RectTransform& r, int edge, float inset, float size) {
                // The same test for four edges: 3 is the last value accepted and 4 raises the
                // error. The cast relies on Edge being numbered in the order given above, so a
                // change to that enum has to be matched here.
                if (edge < 0 || edge > 3) throw Error("RectTransform.SetInsetAndSizeFromParentEdge: edge must be 0 to 3");
                r.SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(edge), inset, size);
              })
      .Method("DOAnchorPos", [](RectTransform& r, const Vector2& v, float d) { return engine::DOAnchorPos(&r, v, d); })
      .Method("DOSizeDelta", [](RectTransform& r, const Vector2& v, float d) { return engine::DOSizeDelta(&r, v, d); });
  Enum<RectTransform::Axis>(s, "RectTransformAxis", {{"Horizontal", RectTransform::Axis::Horizontal},
                                                     {"Vertical", RectTransform::Axis::Vertical}});
  Enum<RectTransform::Edge>(s, "RectTransformEdge",
                            {{"Left", RectTransform::Edge::Left}, {"Right", RectTransform::Edge::Right},
                             {"Top", RectTransform::Edge::Top}, {"Bottom", RectTransform::Edge::Bottom}});

  // Puts the engine's static helpers under one script name. Two of them yield an optional, which
  // is split into a flag and a point so that the script gets both in one call.
  Class<RectTransformUtilityClass>(s, "RectTransformUtility")
      .StaticMethod("ScreenPointToLocalPointInRectangle",
                    [](RectTransform* rect, const Vector2& point, Camera* camera) {
                      // A miss gives false together with the zero vector, so the flag is what a
                      // script has to test: true with (0, 0) is a real hit at the local origin.
                      const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, point, camera);
                      return std::tuple<bool, Vector2>(local.has_value(), local.value_or(Vector2::zero()));
                    })
      .StaticMethod("ScreenPointToWorldPointInRectangle",
                    [](RectTransform* rect, const Vector2& point, Camera* camera) {
                      // The same split in three dimensions. Without the flag, a miss would look
                      // just like a hit at the world origin.
                      const auto world = RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, point, camera);
                      return std::tuple<bool, Vector3>(world.has_value(), world.value_or(Vector3::zero()));
                    })
      .StaticMethod("RectangleContainsScreenPoint",
                    [](RectTransform* rect, const Vector2& point, Camera* camera) {
                      return RectTransformUtility::RectangleContainsScreenPoint(rect, point, camera);
                    })
      .StaticMethod("WorldToScreenPoint",
                    [](Camera* camera, const Vector3& world) { return RectTransformUtility::WorldToScreenPoint(camera, world); })
      .StaticMethod("ScreenPointToRay",
                    [](Camera* camera, const Vector2& point) { return RectTransformUtility::ScreenPointToRay(camera, point); });
}

// Registers the canvas and the components that scale, fade, clip and size what is on it. Members
// bound with Field are read and written directly, so no setter runs when a script changes, for
// example, renderMode or sortingOrder.
void BindCanvas(State& s) {
  Enum<engine::RenderMode>(s, "RenderMode", {{"ScreenSpaceOverlay", engine::RenderMode::ScreenSpaceOverlay},
                                             {"ScreenSpaceCamera", engine::RenderMode::ScreenSpaceCamera},
                                             {"WorldSpace", engine::RenderMode::WorldSpace}});
  // worldCamera is stored as a reference and shown to scripts as the camera it resolves to at the
  // time of the read. The properties from scaleFactor to rectTransform have no setter, so scripts
  // can read them but not assign them.
  Class<Canvas>(s, "Canvas")
      .Base<engine::MonoBehaviour>()
      .Field("renderMode", &Canvas::renderMode)
      .Property("worldCamera", [](const Canvas& c) { return c.worldCamera.get(); },
                [](Canvas& c, Camera* camera) { c.worldCamera = camera; })
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Property("scaleFactor", &Canvas::scaleFactor)
      .Property("isRootCanvas", &Canvas::isRootCanvas)
      .Property("rootCanvas", &Canvas::rootCanvas)
      .Property("rectTransform", &Canvas::rectTransform)
      .Method("Refresh", &Canvas::Refresh);
  Enum<CanvasScaler::ScaleMode>(s, "ScaleMode", {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                 {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
  Enum<CanvasScaler::ScreenMatchMode>(s, "ScreenMatchMode",
                                      {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                                       {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                                       {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
  // This scaleFactor is a writable member, unlike the getter of the same name on Canvas, so a
  // script that wants to set a factor writes it here.
  Class<CanvasScaler>(s, "CanvasScaler")
      .Base<engine::MonoBehaviour>()
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  // The argument order of DOFade is end value, then duration in d; the group itself is passed by
  // address as the component to fade.
  Class<CanvasGroup>(s, "CanvasGroup")
      .Base<engine::MonoBehaviour>()
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Method("DOFade", [](CanvasGroup& g, float v, float d) { return engine::DOFade(&g, v, d); });
  // Exposes no members of its own. Registering it with its base still gives scripts a typed object
  // with the MonoBehaviour members.
  Class<engine::RectMask2D>(s, "RectMask2D").Base<engine::MonoBehaviour>();
  // The sizes are stored as the script gives them; no range is checked at this layer.
  Class<engine::LayoutElement>(s, "LayoutElement")
      .Base<engine::MonoBehaviour>()
      .Field("ignoreLayout", &engine::LayoutElement::ignoreLayout)
      .Field("minWidth", &engine::LayoutElement::minWidth)
      .Field("minHeight", &engine::LayoutElement::minHeight)
      .Field("preferredWidth", &engine::LayoutElement::preferredWidth)
      .Field("preferredHeight", &engine::LayoutElement::preferredHeight)
      .Field("flexibleWidth", &engine::LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &engine::LayoutElement::flexibleHeight)
      .Field("layoutPriority", &engine::LayoutElement::layoutPriority);
}

// Registers the drawable types from base to derived. Image, RawImage and Text name Graphic as
// their Base, so what is bound once on Graphic, such as color, raycastTarget and DOFade, is not
// repeated for them. Font and the text enums sit here as well because the properties of Text use
// them.
void BindGraphics(State& s) {
  // engine::DOFade is overloaded for CanvasGroup and Graphic. Taking a Graphic& in the lambda
  // selects the second one, which moves the alpha of the colour and leaves the rest to DOColor.
  Class<Graphic>(s, "Graphic")
      .Base<engine::MonoBehaviour>()
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Field("mirrorHorizontal", &Graphic::mirrorHorizontal)
      .Property("material", [](const Graphic& g) { return g.material.get(); },
                [](Graphic& g, engine::Material* m) { g.material = m; })
      .Property("rectTransform", &Graphic::rectTransform)
      .Property("canvas", &Graphic::canvas)
      .Method("SetNativeSize", &Graphic::SetNativeSize)
      .Method("DOFade", [](Graphic& g, float v, float d) { return engine::DOFade(&g, v, d); })
      .Method("DOColor", [](Graphic& g, const Color& v, float d) { return engine::DOColor(&g, v, d); });
  Enum<engine::Image::Type>(s, "ImageType", {{"Simple", engine::Image::Type::Simple},
                                             {"Sliced", engine::Image::Type::Sliced},
                                             {"Tiled", engine::Image::Type::Tiled},
                                             {"Filled", engine::Image::Type::Filled}});
  // fillAmount is a property and not a field so that script writes can be limited to 0 to 1: 1.7
  // is stored as 1 and -0.2 as 0. C++ code that writes the member directly does not pass through
  // this clamp.
  Class<engine::Image>(s, "Image")
      .Base<Graphic>()
      .Property("sprite", [](const engine::Image& i) { return i.sprite.get(); },
                [](engine::Image& i, engine::Sprite* sprite) { i.sprite = sprite; })
      .Field("type", &engine::Image::type)
      .Field("preserveAspect", &engine::Image::preserveAspect)
      .Property("fillAmount", [](const engine::Image& i) { return i.fillAmount; },
                [](engine::Image& i, float v) { i.fillAmount = std::clamp(v, 0.0f, 1.0f); });
  // Follows the pattern of Image, with a texture reference in place of the sprite. uvRect is a
  // plain field and is stored without a check.
  Class<engine::RawImage>(s, "RawImage")
      .Base<Graphic>()
      .Property("texture", [](const engine::RawImage& i) { return i.texture.get(); },
                [](engine::RawImage& i, engine::Texture* texture) { i.texture = texture; })
      .Field("uvRect", &engine::RawImage::uvRect);

  // A font is an Object and not a component, and one made by a script may have no other holder at
  // first; Hold and Release are therefore passed as the pair that covers the time a script refers
  // to it. The constructor's name is optional, with "Arial" used when it is left out. fontSize can
  // be read but not assigned.
  Class<engine::Font>(s, "Font")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Constructor([](std::optional<std::string> name) { return engine::New<engine::Font>(name.value_or("Arial")); })
      .Property("fontSize", &engine::Font::fontSize);
  Enum<engine::FontStyle>(s, "FontStyle", {{"Normal", engine::FontStyle::Normal},
                                           {"Bold", engine::FontStyle::Bold},
                                           {"Italic", engine::FontStyle::Italic},
                                           {"BoldAndItalic", engine::FontStyle::BoldAndItalic}});
  using engine::TextAnchor;
  // The first word is the row and the second the column. An enumerator added to TextAnchor needs
  // an entry here too, or scripts have no name for it.
  Enum<TextAnchor>(s, "TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
                                     {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
                                     {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                     {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
                                     {"LowerRight", TextAnchor::LowerRight}});
  // Overflow exists in both wrap enums as two different types. This one belongs to
  // horizontalOverflow, the next to verticalOverflow.
  Enum<engine::HorizontalWrapMode>(s, "HorizontalWrapMode", {{"Wrap", engine::HorizontalWrapMode::Wrap},
                                                             {"Overflow", engine::HorizontalWrapMode::Overflow}});
  Enum<engine::VerticalWrapMode>(s, "VerticalWrapMode", {{"Truncate", engine::VerticalWrapMode::Truncate},
                                                         {"Overflow", engine::VerticalWrapMode::Overflow}});
  using engine::Text;
  // The fields are plain members, so a script write stores the value and does nothing else. No
  // reset of drawnLayout is needed for that, because the renderer compares the stored layout with
  // what it was made from. preferredWidth and preferredHeight measure the text on each read, so a
  // script that needs one repeatedly does better to keep the number.
  Class<Text>(s, "Text")
      .Base<Graphic>()
      .Field("text", &Text::text)
      .Property("preferredWidth", &Text::preferredWidth)
      .Property("preferredHeight", &Text::preferredHeight)
      .Property("font", [](const Text& t) { return t.font.get(); }, [](Text& t, engine::Font* f) { t.font = f; })
      .Field("fontSize", &Text::fontSize)
      .Field("fontStyle", &Text::fontStyle)
      .Field("alignment", &Text::alignment)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("supportRichText", &Text::supportRichText)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .Field("resizeTextMinSize", &Text::resizeTextMinSize)
      .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .Field("alignByGeometry", &Text::alignByGeometry);
}

// Registers Selectable first and then the two controls that name it as their Base, which is how
// interactable and IsInteractable reach Button and Slider without being bound again.
void BindControls(State& s) {
  Class<engine::Selectable>(s, "Selectable")
      .Base<engine::MonoBehaviour>()
      .Field("interactable", &engine::Selectable::interactable)
      .Method("IsInteractable", &engine::Selectable::IsInteractable);
  // Each read of onClick builds a new handle around a Ref to this button, which costs little
  // because the listeners stay in the button. There is no setter, so a script can change the list
  // but not swap the event for another.
  Class<Button>(s, "Button")
      .Base<engine::Selectable>()
      .Property("onClick", [](Button& b) { return ButtonClickedEvent{engine::Ref<Button>(&b)}; });
  Enum<Slider::Direction>(s, "SliderDirection", {{"LeftToRight", Slider::Direction::LeftToRight},
                                                 {"RightToLeft", Slider::Direction::RightToLeft},
                                                 {"BottomToTop", Slider::Direction::BottomToTop},
                                                 {"TopToBottom", Slider::Direction::TopToBottom}});
  // The limits, wholeNumbers and both forms of the value go through the slider's own setters, so
  // the rules it keeps between them hold for scripts as well. direction is written straight to the
  // member, and fillRect and handleRect are references shown as pointers.
  Class<Slider>(s, "Slider")
      .Base<engine::Selectable>()
      .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::value, &Slider::SetValue)
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Field("direction", &Slider::direction)
      .Property("fillRect", [](const Slider& sl) { return sl.fillRect.get(); },
                [](Slider& sl, RectTransform* r) { sl.fillRect = r; })
      .Property("handleRect", [](const Slider& sl) { return sl.handleRect.get(); },
                [](Slider& sl, RectTransform* r) { sl.handleRect = r; })
      .Property("onValueChanged", [](Slider& sl) { return SliderEvent{engine::Ref<Slider>(&sl)}; });
}

}  // namespace

// Entry point that gives one script state the whole UI layer. The button and slider handle types
// are registered before the controls whose properties return them, and BindScrollRect keeps the
// same order within itself. Everything goes into the state passed in, so a second State needs its
// own call.
void RegisterUi(State& s) {
  BindEvents(s);
  BindRects(s);
  BindCanvas(s);
  BindGraphics(s);
  BindControls(s);
  RegisterEventSystem(s);
  BindScrollRect(s);
}

}  // namespace script::detail
