/*
 * Reseeding and drawing, float or integer, share one process-wide generator, so after InitState
 * the results also depend on the order in which callers draw.
 */
#include "engine/math/Random.h"

#include <random>

namespace engine {

namespace {

std::mt19937& Generator() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::value() {
  // 24 random bits over 2^24 - 1: 0 and 1 both occur.
  const uint32_t bits = Generator()() >> 8;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // Both bounds of the distribution are inclusive, hence max - 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int64_t> pick(min, static_cast<int64_t>(max) - 1);
  return static_cast<int32_t>(pick(Generator()));
}

}  // namespace engine
