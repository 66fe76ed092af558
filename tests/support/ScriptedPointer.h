#pragma once
// A scripted pointer: a test's finger (or mouse) feeding engine::Input. Each call feeds an event;
// the next frame's Input phase latches it, so a test presses, steps a frame, moves, steps...
//
//   testsupport::Harness h;
//   h.pointer().Press({100, 200});        // finger 0 goes down
//   h.Step();                             // Input.GetMouseButtonDown(0), touch 0 Began
//   h.pointer().MoveTo({140, 200});
//   h.Step();                             // touch 0 Moved by (40, 0)
//   h.pointer().Press({500, 500}, 1);     // a second finger
//   h.pointer().Release();                // finger 0 up at its last place
//
// Touch pointers drive the mouse through the engine's touch simulation (first finger = button 0);
// a Mouse pointer feeds the mouse itself (MoveTo without a press hovers; ids are buttons).
#include <map>

#include "engine/math/Vector2.h"

namespace testsupport {

class ScriptedPointer {
 public:
  enum class Kind { Touch, Mouse };
  explicit ScriptedPointer(Kind kind = Kind::Touch) : kind_(kind) {}

  void Press(const engine::Vector2& at, int id = 0);
  void MoveTo(const engine::Vector2& to, int id = 0);
  // At the last position of `id`.
  void Release(int id = 0);
  // Touch only: the system took the finger away (a mouse releases instead).
  void Cancel(int id = 0);
  void Scroll(const engine::Vector2& delta);

  bool pressed(int id = 0) const;
  engine::Vector2 position(int id = 0) const;
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
  std::map<int, engine::Vector2> positions_;
  std::map<int, bool> pressed_;
  engine::Vector2 mouse_;
};

}  // namespace testsupport
