#include "script/Registrar.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::DateTime;

void RegisterToolsClassLua(script::State& state) {
  script::Class<Tools>(state, "Tools")
      // Dates and times. Two forms under one name take a date-time value or a timestamp.
      .StaticField("timeDiff", &Tools::timeDiff)
      .StaticMethod("GetTimeSp", &Tools::GetTimeSp)
      .StaticMethod("SetDateTime", &Tools::SetDateTime)
      .StaticMethod("GetDateTimeNow", &Tools::GetDateTimeNow)
      .StaticMethod("GetTimeSpNow", &Tools::GetTimeSpNow)
      .StaticMethod("GetSecondInDay", &Tools::GetSecondInDay)
      .StaticMethod("GetDateTimeFromSpan", &Tools::GetDateTimeFromSpan)
      .StaticMethod(
          "GetTimeString", [](const DateTime& dt) { return Tools::GetTimeString(dt); },
          [](int64_t sp) { return Tools::GetTimeString(sp); })
      .StaticMethod(
          "DateTimeFormat",
          [](const DateTime& dt, std::string_view format) { return Tools::DateTimeFormat(dt, format); },
          [](int64_t time, std::string_view format) { return Tools::DateTimeFormat(time, format); })
      .StaticMethod("GetMonthAndDay", &Tools::GetMonthAndDay)
      .StaticMethod("GetMonthDays", &Tools::GetMonthDays)
      .StaticMethod("GetWeek", &Tools::GetWeek)
      .StaticMethod("GetDateTimeFromTicks", &Tools::GetDateTimeFromTicks)
      .StaticMethod("GetTimeSpFromYMDHMS", &Tools::GetTimeSpFromYMDHMS)
      .StaticMethod("DTToSp", &Tools::DTToSp)
      .StaticMethod("GetDateTimeCorrectDayFromSpan", &Tools::GetDateTimeCorrectDayFromSpan)
      .StaticMethod("GetTimeToTomorrow", &Tools::GetTimeToTomorrow)
      .StaticMethod("IsInSameWeek", &Tools::IsInSameWeek);
}

}  // namespace vantaro
