/*
 * Hands out a reference to one static object, so changes persist.
 */
#include "engine/asset/AssetLimits.h"

namespace engine {

AssetLimits& assetLimits() {
  static AssetLimits limits;
  return limits;
}

}  // namespace engine
