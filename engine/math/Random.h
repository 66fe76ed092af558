#pragma once
// The engine's random source for gameplay: uniform floats with both ends included, integers with
// the upper end excluded. Seeded from the system at start; InitState makes a run repeatable.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  // Uniform in [0, 1], both included.
  static float value();
  // Uniform in [min, max], both included (the ends may come in either order).
  static float Range(float min, float max);
  // Uniform in [min, max); min itself when max <= min.
  static int32_t Range(int32_t min, int32_t max);
};

}  // namespace engine
