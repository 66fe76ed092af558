#pragma once
// The program's own overlay in the window, over everything the app draws: a panel with the last
// uncaught script error (its message and traceback) and a panel with the profiler's figures. It
// is an overlay canvas of its own that survives scene loads (made again if a restart takes it)
// and never takes pointer events.
#include <string>

#include "engine/object/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace vantaro::app {

class ToolOverlay {
 public:
  static constexpr const char* kObjectName = "vantaro overlay";

  ToolOverlay() = default;
  ToolOverlay(const ToolOverlay&) = delete;
  ToolOverlay& operator=(const ToolOverlay&) = delete;

  // An empty text hides the panel.
  void ShowError(const std::string& text);
  void ShowProfile(const std::string& text);

 private:
  void Ensure();
  void Apply();

  std::string error_, profile_;
  engine::Ref<engine::GameObject> root_, errorPanel_, profilePanel_;
  engine::Ref<engine::Text> errorText_, profileText_;
};

}  // namespace vantaro::app
