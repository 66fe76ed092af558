#pragma once
// The static utility class that scripts and components share. Each group of members lives in a
// file of its own (ToolsDate.cpp for dates and times); the script interface of all of them is
// declared in Tools_lua.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"

namespace vantaro {

class Tools {
 public:
  Tools() = delete;

  // ---- Dates and times ----
  //
  // Timestamps are whole seconds counted from one of two local epochs, each member using a fixed
  // one, so values agree with what the server and stored data were written with:
  //   - StandardOffsetEpoch(): 1970-01-01 00:00 plus the zone's standard offset (no daylight
  //     saving); date-times become timestamps against it.
  //   - ConvertedEpoch(): 1970-01-01 00:00 UTC as the zone's clock showed it, kind local;
  //     timestamps become date-times from it.
  // In a zone that has kept one offset since 1970 the two coincide and the conversions are exact
  // inverses. Invalid calendar input raises engine::DateTimeError.

  // Server clock minus device clock in seconds; set by SetDateTime.
  static int64_t timeDiff;

  static engine::DateTime StandardOffsetEpoch();
  static engine::DateTime ConvertedEpoch();

  // Device clock as a timestamp, truncated to 32 bits (it stops at 2147483647); ignores timeDiff.
  static int64_t GetTimeSp();
  // `time` is the server's timestamp.
  static void SetDateTime(int64_t time);
  // Local now plus timeDiff.
  static engine::DateTime GetDateTimeNow();
  static int64_t GetTimeSpNow();
  static int GetSecondInDay(const engine::DateTime& dt);
  static engine::DateTime GetDateTimeFromSpan(int64_t sp);
  // "HH:mm", followed by "(+n)" or "(-n)" when dt falls n calendar days after or before today.
  static std::string GetTimeString(const engine::DateTime& dt);
  static std::string GetTimeString(int64_t sp);
  static std::string DateTimeFormat(const engine::DateTime& dt, std::string_view format);
  static std::string DateTimeFormat(int64_t time, std::string_view format);
  // "year:month:day" of GetDateTimeNow() without leading zeros.
  static std::string GetMonthAndDay();
  // Days of `month` in the device clock's year; 12 and 0 give 31.
  static int GetMonthDays(int month);
  // Sunday = 0 ... Saturday = 6, in the device clock's year.
  static int GetWeek(int month, int day);
  // `ticks` is decimal text (surrounding white space and a sign allowed); kind unspecified.
  static engine::DateTime GetDateTimeFromTicks(std::string_view ticks);
  static int64_t GetTimeSpFromYMDHMS(int Y, int M, int D, int H, int m, int s);
  static int64_t DTToSp(const engine::DateTime& dt);
  // Start of the day that begins at `hour` o'clock and contains the timestamp `span`.
  static engine::DateTime GetDateTimeCorrectDayFromSpan(int hour, int64_t span);
  // Whole seconds from GetDateTimeNow() to the next midnight; 86400 at midnight itself.
  static int GetTimeToTomorrow();
  // Whether dtmE still lies in the Monday-to-Sunday week that dtmS began in, measured in
  // fractional days back from dtmE (a start after the end counts as the same week).
  static bool IsInSameWeek(const engine::DateTime& dtmS, const engine::DateTime& dtmE);
};

}  // namespace vantaro
