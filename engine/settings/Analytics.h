#pragma once
// The engine's own usage analytics and performance reporting. Nothing is ever sent from here;
// the flags record what the app asked for, so a build with a reporting backend honours them.
namespace engine {

struct EngineAnalytics {
  bool enabled = true;
  bool deviceStatsEnabled = true;
  bool initializeOnStartup = true;
  bool limitUserTracking = false;
  bool performanceReportingEnabled = true;
};

// The process-wide settings.
EngineAnalytics& engineAnalytics();

}  // namespace engine
