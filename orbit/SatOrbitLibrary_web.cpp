// The orbit library in the browser: a page loads no shared objects, so the library is linked into
// the program and its entry points are called directly. The name stays a setting; no name can
// fail to load.
#include "orbit/SatOrbitLibrary.h"

#include <mutex>

#include "satorbit/SatOrbitTools.h"

namespace vantaro {

namespace {

struct LinkedOrbitLibrary {
  std::mutex mutex;
  std::string name = SatOrbitLibrary::kDefaultName;
};

LinkedOrbitLibrary& Linked() {
  static LinkedOrbitLibrary library;
  return library;
}

}  // namespace

void SatOrbitLibrary::SetLibraryName(const std::string& nameOrPath) {
  std::lock_guard lock(Linked().mutex);
  Linked().name = nameOrPath;
}

// The program's records and the library's are the same C layout.
void SatOrbitLibrary::GetPosByTime(SAT_POS* trace_pos, double time_start, double lon, double lat, double time_count,
                                   double step) {
  ::GetPosByTime(reinterpret_cast<::SAT_POS*>(trace_pos), time_start, lon, lat, time_count, step);
}

void SatOrbitLibrary::TestChangeTrack(TraceInfo* track_info, double cur_lon, double cur_lat, double target_lon,
                                      double target_lat, double step, double time_limit) {
  ::TestChangeTrack(reinterpret_cast<::TraceInfo*>(track_info), cur_lon, cur_lat, target_lon, target_lat, step,
                    time_limit);
}

void SatOrbitLibrary::ChangeTrack(SAT_POS* pos_trace, int32_t count) {
  ::ChangeTrack(reinterpret_cast<::SAT_POS*>(pos_trace), count);
}

}  // namespace vantaro
