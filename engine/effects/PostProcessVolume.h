#pragma once
// A post-processing volume and the profile of effect overrides it applies. Only depth of field is
// modelled: the camera's renderer reads its settings.
#include <memory>

#include "engine/json/Fields.h"
#include "engine/object/Component.h"

namespace engine {

struct DepthOfField {
  bool active = true;
  float focusDistance = 10.0f;  // scene units
  float aperture = 5.6f;        // f-stop
  float focalLength = 50.0f;    // millimetres
};

struct VolumeProfile {
  // Null when the profile has no depth-of-field override.
  std::shared_ptr<DepthOfField> depthOfField;
};

class PostProcessVolume : public Component {
 public:
  bool isGlobal = true;
  float weight = 1.0f;
  // Null when the volume has no profile.
  std::shared_ptr<VolumeProfile> profile;

  // The depth-of-field override of the profile, or null.
  DepthOfField* GetDepthOfField() const { return profile ? profile->depthOfField.get() : nullptr; }
};

}  // namespace engine
