#pragma once
// The native orbit library `SatOrbitTools`, bound by name when one of its entry points is first
// called. A library or entry point that cannot be found is a SatOrbitLoadError for the caller.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantaro {

struct SAT_POS;
struct TraceInfo;

class SatOrbitLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SatOrbitLibrary {
 public:
  static constexpr const char* kDefaultName = "libSatOrbitTools.so";

  // A file name (searched the usual way, then next to the program) or a path. Changing it drops
  // the entry points bound so far.
  static void SetLibraryName(const std::string& nameOrPath);

  static void GetPosByTime(SAT_POS* trace_pos, double time_start, double lon, double lat, double time_count,
                           double step);
  static void TestChangeTrack(TraceInfo* track_info, double cur_lon, double cur_lat, double target_lon,
                              double target_lat, double step, double time_limit);
  static void ChangeTrack(SAT_POS* pos_trace, int32_t count);
};

}  // namespace vantaro
