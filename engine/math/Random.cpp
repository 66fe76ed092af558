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
  // A seeded run draws the same integers with every standard library: each library picks its own
  // algorithm for uniform_int_distribution, so it is not used. This is the multiply-and-shift
  // with rejection (Lemire) that GCC's library applies to a 32-bit generator, so the native
  // sequences stay as they were.
  const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  uint64_t product = uint64_t(Generator()()) * range;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < range) {
    const uint32_t threshold = static_cast<uint32_t>(-range) % range;
    while (low < threshold) {
      product = uint64_t(Generator()()) * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int32_t>(min + static_cast<int64_t>(product >> 32));
}

}  // namespace engine
