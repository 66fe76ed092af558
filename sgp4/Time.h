#pragma once
// Julian dates for the propagator, kept as a day part and a fraction so that minutes since the
// epoch keep their precision far from the epoch.

namespace sgp4 {

struct JulianDate {
  double day = 0;       // whole part, ends in .5 (midnight)
  double fraction = 0;  // of a day, 0 <= fraction < 1 for dates built by FromCalendar
};

// Gregorian calendar date and UTC time of day to a Julian date (years 1900 to 2100 exact).
JulianDate FromCalendar(int year, int month, int day, int hour, int minute, double second);

// Unix time (seconds since 1970-01-01 00:00 UTC) to a Julian date, the day part at the midnight
// before it.
JulianDate FromUnixSeconds(double seconds);

// Converts the day of the year (1.0 = January 1st 00:00) of a year into month, day, h, m, s.
void DaysToCalendar(int year, double days, int& month, int& day, int& hour, int& minute, double& second);

// Greenwich mean sidereal time in radians (IAU 1982) for a UT1 Julian date.
double Gstime(double jdut1);

}  // namespace sgp4
