#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// The engine draws its integers itself so that a seed gives the same ones in the browser build
// (libc++) as natively (libstdc++): here they must be exactly what this library's distribution
// gives for the same generator.
TEST(RandomTest, SeededIntegersAreThoseOfTheNativeLibrary) {
  const std::vector<std::pair<int32_t, int32_t>> ranges = {
      {0, 2}, {0, 20}, {-5, 5}, {0, 7}, {3, 1000003}, {0, 1 << 30}, {-(1 << 30), (1 << 30) + 12345},
      {INT32_MIN, INT32_MAX}, {INT32_MIN, 0}, {0, INT32_MAX}};
  for (uint32_t seed : {0u, 1u, 26u, 4242u, 0xFFFFFFFFu}) {
    for (const auto& [min, max] : ranges) {
      engine::Random::InitState(seed);
      std::mt19937 reference(seed);
      std::uniform_int_distribution<int64_t> pick(min, int64_t(max) - 1);
      for (int i = 0; i < 2000; ++i) {
        const int32_t got = engine::Random::Range(min, max);
        ASSERT_EQ(got, pick(reference)) << "seed " << seed << ", range [" << min << ", " << max << "), draw " << i;
        ASSERT_GE(got, min);
        ASSERT_LT(got, max);
      }
    }
  }
  engine::Random::InitState(7);
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  EXPECT_EQ(engine::Random::Range(5, -3), 5);
}

}  // namespace
