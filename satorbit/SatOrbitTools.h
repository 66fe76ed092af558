#pragma once
/* The native orbit library's call contract: C calling convention, records in sequential layout
   with natural alignment. Angles are degrees, times seconds from the start of a flight.

   The free orbit is circular (about 550 km high, 51.6 degrees inclined, prograde) over an Earth
   that turns once per 86164 s; it passes over the start point northbound at time 0. A start
   farther from the equator than the configured inclination reaches is flown with the inclination
   just raised to its latitude (for a retrograde setting, lowered to 180 degrees minus it), so the
   orbit passes over the start at its tip. Its ground track runs eastward (below about 86 degrees
   of inclination), as the map's transfer line expects (it cuts its path wherever the longitude
   drops). A transfer is one impulsive plane change at the current point, limited to a maximum
   angle, after which the satellite flies a circle of the same height until it is over the
   target. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define SAT_ORBIT_API __declspec(dllexport)
#else
#define SAT_ORBIT_API __attribute__((visibility("default")))
#endif

typedef struct SAT_POS {
  double longitude; /* degrees, -180 < longitude <= 180 */
  double latitude;  /* degrees */
  double h;         /* height above the Earth, km */
} SAT_POS;

typedef struct TraceInfo {
  int32_t n;       /* positions on the transfer path; 0 when the target cannot be reached */
  double n_cycle;  /* revolutions flown until the target */
  double time;     /* seconds until the target */
  int32_t idx_new; /* index of the position over the target */
} TraceInfo;

/* Ground positions of the free orbit starting over (lon, lat) at time 0, at time_start,
   time_start + step, ...: time_count / step records (whole records only). Nothing is written when
   step <= 0 or time_count < step. The first record is the start point itself, at any latitude. */
SAT_ORBIT_API void GetPosByTime(SAT_POS* trace_pos, double time_start, double lon, double lat, double time_count,
                                double step);

/* Computes the transfer path from the current point to the target point, sampled every step
   seconds (the last record is the arrival over the target), and keeps it for ChangeTrack.
   track_info->n is 0 when the target cannot be reached within time_limit seconds. */
SAT_ORBIT_API void TestChangeTrack(TraceInfo* track_info, double cur_lon, double cur_lat, double target_lon,
                                   double target_lat, double step, double time_limit);

/* Copies the first count positions of the latest path (at most its length) into pos_trace. */
SAT_ORBIT_API void ChangeTrack(SAT_POS* pos_trace, int32_t count);

/* Settings of the orbit: height in km, inclination (the least one; see above) and largest plane
   change in degrees. Values
   out of range (height not above 100 km, inclination outside 0..180, change outside 0..180) leave
   the setting unchanged. Returns 1 when all three were taken. */
SAT_ORBIT_API int32_t SatOrbitTools_Configure(double altitude_km, double inclination_deg,
                                              double max_plane_change_deg);

#ifdef __cplusplus
}
#endif
