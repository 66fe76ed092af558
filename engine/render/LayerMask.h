#pragma once
// Layers: 32 numbered layers an object sits on (GameObject::layer), some named. Cameras draw and ray
// casts test the layers of a mask (bit n for layer n). The first layers carry the engine's usual
// names; the app names its own (8 and up) at start-up with SetLayerName.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kIgnoreRaycastLayer = 2;
  // Every layer but "Ignore Raycast": what ray casts test unless told otherwise.
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr int kAllLayers = -1;

  constexpr LayerMask() = default;
  constexpr LayerMask(int value) : value(value) {}  // NOLINT: masks and integers mix freely
  constexpr operator int() const { return value; }  // NOLINT

  // The layer number of `name`, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of layer `layer`, "" for an unnamed layer or a number outside 0..31.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static int GetMask(const std::vector<std::string>& layerNames);

  // Names (or, with "", unnames) a layer. Throws std::out_of_range outside 0..31 and
  // std::invalid_argument for a name another layer already has.
  static void SetLayerName(int layer, std::string_view name);
  // Back to the engine's names only.
  static void ResetLayerNames();

  // Whether `layer` is in `mask`; false for numbers outside 0..31.
  static constexpr bool Contains(int mask, int layer) {
    return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(mask) >> layer & 1u) != 0;
  }

  int value = 0;
};

}  // namespace engine
