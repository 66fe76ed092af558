/*
 * Applies the exemption in Awake, before the object's Start step.
 */
#include "core/KeepAcrossScenes.h"

namespace vantaro {

void KeepAcrossScenes::Awake() { engine::Object::DontDestroyOnLoad(gameObject()); }

}  // namespace vantaro
