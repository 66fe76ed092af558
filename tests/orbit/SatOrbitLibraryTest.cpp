// The binding to the native library: by name on first use, errors for what is missing, and the
// call contract (argument order, widening, buffer sizes) seen from a recording stand-in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "orbit/OrbitTools.h"
#include "orbit/SatOrbitLibrary.h"

namespace {

using vantaro::OrbitTools;
using vantaro::SatOrbitLibrary;
using vantaro::SatOrbitLoadError;

class Binding : public ::testing::Test {
 protected:
  void TearDown() override { SatOrbitLibrary::SetLibraryName(SatOrbitLibrary::kDefaultName); }
};

template <class F>
F Fake(const char* name) {
  // Opening a library that is already loaded yields the same instance, so the values set and read
  // through these pointers are the ones the binding's calls see. The handle is not closed, which
  // keeps the returned pointers valid.
  void* handle = dlopen(FAKE_SATORBIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr);
  return reinterpret_cast<F>(dlsym(handle, name));
}

TEST_F(Binding, MissingLibraryIsALoadErrorEveryTime) {
  SatOrbitLibrary::SetLibraryName("libNoSuchSatOrbitTools.so");
  // The second attempt shows that a failed load is not remembered as done: it has to throw the
  // same error again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      OrbitTools::GetTrackPosList({0, 0}, 0, 100, 10);
      ADD_FAILURE() << "no load error";
    } catch (const SatOrbitLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot load the native orbit library 'libNoSuchSatOrbitTools.so'"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(Binding, MissingEntryPointIsALoadError) {
  // The math library loads but lacks the orbit functions, so the failure moves from loading to the
  // lookup of the entry point.
  SatOrbitLibrary::SetLibraryName("libm.so.6");
  try {
    OrbitTools::GetChangeTrackPosList({0, 0}, {1, 1}, 100, 10);
    ADD_FAILURE() << "no load error";
  } catch (const SatOrbitLoadError& e) {
    EXPECT_STREQ(e.what(), "the native orbit library 'libm.so.6' has no entry point 'TestChangeTrack'");
  }
}

TEST_F(Binding, CallsFollowTheContract) {
  SatOrbitLibrary::SetLibraryName(FAKE_SATORBIT_LIBRARY);
  const auto args = Fake<const double* (*)()>("Fake_Args");
  const auto setN = Fake<void (*)(int32_t)>("Fake_SetN");
  const auto copied = Fake<int32_t (*)()>("Fake_Copied");

  const auto track = OrbitTools::GetTrackPosList({12.5f, -7.25f}, 60, 100, 30);
  ASSERT_EQ(track.size(), 3u);
  // The native call takes the start time before the position, unlike the wrapper. 12.5 and -7.25
  // are exact in binary, so widening them to double allows an exact comparison.
  const double expected[] = {60, 12.5, -7.25, 100, 30};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(args()[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(track[2].x, 14.5f);
  EXPECT_FLOAT_EQ(track[2].y, -9.25f);

  // The fake's count decides the outcome: zero, and -3 below, both have to become no value instead
  // of a buffer size.
  setN(0);
  EXPECT_FALSE(OrbitTools::GetChangeTrackPosList({1, 2}, {3, 4}, 500, 20).has_value());
  const double order[] = {1, 2, 3, 4, 20, 500};  // step before the time limit
  for (int i = 0; i < 6; ++i) EXPECT_EQ(args()[i], order[i]) << i;
  setN(-3);
  EXPECT_FALSE(OrbitTools::GetChangeTrackPosList({1, 2}, {3, 4}, 500, 20).has_value());

  setN(5);
  const auto path = OrbitTools::GetChangeTrackPosList({1, 2}, {3, 4}, 500, 20);
  ASSERT_TRUE(path.has_value());
  ASSERT_EQ(path->size(), 5u);
  // The fake reports how many points it was asked to copy, which has to match the five it
  // announced.
  EXPECT_EQ(copied(), 5);
  EXPECT_FLOAT_EQ((*path)[4].x, 1.0f);
  EXPECT_FLOAT_EQ((*path)[4].y, -2.0f);
}

}  // namespace
