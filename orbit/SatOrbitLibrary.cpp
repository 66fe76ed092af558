/*
 * Calls a native library that is opened at run time instead of linked. Each public call asks Bind
 * for its function pointer, which opens the library and looks the symbol up the first time and
 * afterwards returns the stored pointer. Name, handle and pointers sit in one process-wide record
 * behind a mutex, and changing the name clears the rest, so the next call binds again.
 */
#include "orbit/SatOrbitLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace vantaro {

namespace {

using GetPosByTimeFn = void (*)(SAT_POS*, double, double, double, double, double);
using TestChangeTrackFn = void (*)(TraceInfo*, double, double, double, double, double, double);
using ChangeTrackFn = void (*)(SAT_POS*, int32_t);

struct Binding {
  std::mutex mutex;
  std::string name = SatOrbitLibrary::kDefaultName;
  void* handle = nullptr;
  GetPosByTimeFn getPosByTime = nullptr;
  TestChangeTrackFn testChangeTrack = nullptr;
  ChangeTrackFn changeTrack = nullptr;
};

// Built on first use, so callers running during static initialisation still find it ready.
Binding& State() {
  static Binding binding;
  return binding;
}

// The program's folder with its slash, so a file name can be appended: /opt/app/viewer gives
// /opt/app/. Empty when the link cannot be read.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length must come from its result.
  std::string s(path, static_cast<size_t>(n));
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// The entry point `entry`, bound on first use.
template <class F>
F Bind(F Binding::*slot, const char* entry) {
  Binding& b = State();
  // Held through loading and lookup, so two threads cannot bind at once. It is released before the
  // native function runs, so the lock does not serialise the native calls.
  std::lock_guard lock(b.mutex);
  if (b.*slot != nullptr) return b.*slot;
  if (b.handle == nullptr) {
    dlerror();
    b.handle = dlopen(b.name.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::string why;
    if (b.handle == nullptr) {
      // Read before the second dlopen, which could replace the text; the exception therefore
      // reports why the first attempt failed. A name containing a slash is a path and gets no
      // second attempt.
      if (const char* e = dlerror()) why = e;
      if (b.name.find('/') == std::string::npos) b.handle = dlopen((ProgramFolder() + b.name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (b.handle == nullptr)
      throw SatOrbitLoadError("cannot load the native orbit library '" + b.name + "'" + (why.empty() ? "" : ": " + why));
  }
  dlerror();
  void* symbol = dlsym(b.handle, entry);
  if (symbol == nullptr)
    throw SatOrbitLoadError("the native orbit library '" + b.name + "' has no entry point '" + entry + "'");
  // Stored only after a successful lookup. A failure leaves the slot null, so the next call tries
  // again.
  b.*slot = reinterpret_cast<F>(symbol);
  return b.*slot;
}

}  // namespace

void SatOrbitLibrary::SetLibraryName(const std::string& nameOrPath) {
  Binding& b = State();
  std::lock_guard lock(b.mutex);
  if (nameOrPath == b.name) return;
  b.name = nameOrPath;
  // The old library stays loaded: a path it computed may still be asked for.
  b.handle = nullptr;
  b.getPosByTime = nullptr;
  b.testChangeTrack = nullptr;
  b.changeTrack = nullptr;
}

void SatOrbitLibrary::GetPosByTime(SAT_POS* trace_pos, double time_start, double lon, double lat, double time_count,
                                   double step) {
  Bind(&Binding::getPosByTime, "GetPosByTime")(trace_pos, time_start, lon, lat, time_count, step);
}

void SatOrbitLibrary::TestChangeTrack(TraceInfo* track_info, double cur_lon, double cur_lat, double target_lon,
                                      double target_lat, double step, double time_limit) {
  Bind(&Binding::testChangeTrack, "TestChangeTrack")(track_info, cur_lon, cur_lat, target_lon, target_lat, step,
                                                     time_limit);
}

void SatOrbitLibrary::ChangeTrack(SAT_POS* pos_trace, int32_t count) {
  Bind(&Binding::changeTrack, "ChangeTrack")(pos_trace, count);
}

}  // namespace vantaro
