/*
 * Holds one process-wide settings object, built on first use.
 */
#include "engine/settings/Analytics.h"

namespace engine {

EngineAnalytics& engineAnalytics() {
  static EngineAnalytics settings;
  return settings;
}

}  // namespace engine
