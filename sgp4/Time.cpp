/*
 * Turns calendar dates and Unix seconds into two-part Julian dates, splits a day of the year into
 * calendar fields, and derives the sidereal angle from a Julian date. The functions share no
 * state. ParseTle chains DaysToCalendar into FromCalendar to get an epoch.
 */
#include "sgp4/Time.h"

#include <cmath>
#include <numbers>

namespace sgp4 {

JulianDate FromCalendar(int year, int month, int day, int hour, int minute, double second) {
  JulianDate jd;
  // For 2000-01-01 the terms are 734000 - 3500 + 30 + 1 + 1721013.5 = 2451544.5.
  jd.day = 367.0 * year - std::floor((7 * (year + std::floor((month + 9) / 12.0))) * 0.25) +
           std::floor(275 * month / 9.0) + day + 1721013.5;
  jd.fraction = ((second / 60.0 + minute) / 60.0 + hour) / 24.0;
  return jd;
}

JulianDate FromUnixSeconds(double seconds) {
  // Floor rather than truncation keeps the fraction non-negative before 1970: -1 s gives day -1
  // and 86399/86400.
  const double days = std::floor(seconds / 86400.0);
  return {2440587.5 + days, (seconds - days * 86400.0) / 86400.0};  // 1970-01-01 00:00 is JD 2440587.5
}

void DaysToCalendar(int year, double days, int& month, int& day, int& hour, int& minute, double& second) {
  int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year % 4 == 0) lengths[1] = 29;
  const int dayOfYear = static_cast<int>(std::floor(days));
  int i = 1, before = 0;
  // Day 60 of a common year passes 31 and 28 days and stops at March 1.
  while (dayOfYear > before + lengths[i - 1] && i < 12) {
    before += lengths[i - 1];
    ++i;
  }
  month = i;
  day = dayOfYear - before;
  double t = (days - dayOfYear) * 24.0;
  hour = static_cast<int>(std::floor(t));
  t = (t - hour) * 60.0;
  minute = static_cast<int>(std::floor(t));
  second = (t - minute) * 60.0;
}

double Gstime(double jdut1) {
  constexpr double twoPi = 2.0 * std::numbers::pi;
  const double tut1 = (jdut1 - 2451545.0) / 36525.0;
  double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // seconds of time
  temp = std::fmod(temp * (std::numbers::pi / 180.0) / 240.0, twoPi);      // 360 deg / 86400 s
  // fmod keeps the sign of its first argument, which is negative for dates well before 2000.
  if (temp < 0.0) temp += twoPi;
  return temp;
}

}  // namespace sgp4
