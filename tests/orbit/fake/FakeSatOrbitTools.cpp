// A stand-in for the native orbit library that records how it is called.
#include <cstdint>

extern "C" {

// The caller hands in the array of these and the functions write the elements in place, so the
// field order and types are part of the C interface.
struct Pos {
  double longitude, latitude, h;
};
struct Info {
  int32_t n;
  double n_cycle, time;
  int32_t idx_new;
};

// The recording functions overwrite this from index 0, so a reader sees the latest call.
// GetPosByTime fills five slots and leaves the rest as they were, so values of an earlier
// TestChangeTrack can remain behind them.
static double gArgs[7];
static int32_t gN = 0;
// Stays -1 until ChangeTrack runs, which tells no call apart from a call with count 0.
static int32_t gCopied = -1;

__attribute__((visibility("default"))) void GetPosByTime(Pos* p, double time_start, double lon, double lat,
                                                         double time_count, double step) {
  gArgs[0] = time_start, gArgs[1] = lon, gArgs[2] = lat, gArgs[3] = time_count, gArgs[4] = step;
  // The cast drops the fraction: time_count 10 with step 4 gives 2 points. The caller's array must
  // hold that many.
  const auto count = static_cast<int32_t>(time_count / step);
  for (int32_t i = 0; i < count; ++i) p[i] = {lon + i, lat - i, 1.0};
}

__attribute__((visibility("default"))) void TestChangeTrack(Info* info, double cur_lon, double cur_lat,
                                                            double target_lon, double target_lat, double step,
                                                            double time_limit) {
  gArgs[0] = cur_lon, gArgs[1] = cur_lat, gArgs[2] = target_lon, gArgs[3] = target_lat, gArgs[4] = step,
  gArgs[5] = time_limit;
  // The one result a test can choose, through Fake_SetN beforehand; the other three are fixed.
  info->n = gN;
  info->n_cycle = 1.5;
  info->time = 99.0;
  info->idx_new = 3;
}

__attribute__((visibility("default"))) void ChangeTrack(Pos* p, int32_t count) {
  gCopied = count;
  for (int32_t i = 0; i < count; ++i) p[i] = {0.25 * i, -0.5 * i, 2.0};
}

__attribute__((visibility("default"))) void Fake_SetN(int32_t n) { gN = n; }
__attribute__((visibility("default"))) const double* Fake_Args() { return gArgs; }
__attribute__((visibility("default"))) int32_t Fake_Copied() { return gCopied; }
}
