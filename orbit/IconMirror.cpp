/*
 * Holds a list of mirror effects and switches them together by a direction that the caller
 * supplies. ScreenX gives the position from which a caller can work out that direction, and Face
 * applies it to the effects that Add collected. Add and Remove both find the effect through the
 * icon's rectangle.
 */
#include "orbit/IconMirror.h"

#include <algorithm>

#include "core/GameLaunch.h"
#include "engine/effects/UIMirror.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "tools/Tools.h"

namespace vantaro {

std::optional<float> IconMirrors::ScreenX(const engine::Transform* satellite, engine::Camera* worldCam) {
  GameLaunch* launch = GameLaunch::Existing();
  if (satellite == nullptr || worldCam == nullptr || launch == nullptr || launch->uiRoot.get() == nullptr)
    return std::nullopt;
  return Tools::World2UIPos(satellite->position(), launch->uiRoot.get(), launch->uiCam.get(), worldCam).x;
}

void IconMirrors::Add(engine::RectTransform* iconRect) {
  engine::UIMirror* mirror = iconRect != nullptr ? iconRect->GetComponent<engine::UIMirror>() : nullptr;
  if (mirror == nullptr) return;
  if (std::none_of(mirrors.begin(), mirrors.end(), [mirror](const auto& held) { return held.get() == mirror; }))
    mirrors.emplace_back(mirror);
}

void IconMirrors::Remove(engine::RectTransform* iconRect) {
  engine::UIMirror* mirror = iconRect != nullptr ? iconRect->GetComponent<engine::UIMirror>() : nullptr;
  if (mirror == nullptr) return;
  std::erase_if(mirrors, [mirror](const auto& held) { return held.get() == mirror; });
}

void IconMirrors::Face(bool movesRight) {
  // An entry whose get() gives null is skipped here but stays in the list, since Remove erases
  // only entries equal to a live effect.
  for (const auto& held : mirrors)
    if (engine::UIMirror* mirror = held.get()) mirror->horizontal = movesRight;
}

}  // namespace vantaro
