#pragma once
// Two-line element sets: parsing by columns, checksums and the epoch.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sgp4 {

// A line that cannot be read. The text names the line, the columns and the field.
class TleError : public std::runtime_error {
 public:
  TleError(int line, int firstColumn, int lastColumn, const std::string& message);
  int line() const noexcept { return line_; }
  int firstColumn() const noexcept { return first_; }
  int lastColumn() const noexcept { return last_; }

 private:
  int line_, first_, last_;
};

// Receives warnings about element sets that are read anyway (a checksum that does not match).
// The default handler writes "sgp4: warning: ..." lines to stderr.
using WarningHandler = std::function<void(const std::string& message)>;
void SetWarningHandler(WarningHandler handler);
void Warn(const std::string& message);

// The fields of an element set, in the units of the element lines.
struct Elements {
  std::string name;            // the name line, trimmed (empty for two-line input)
  long satnum = 0;             // catalogue number (alpha-5 numbers decoded: A0000 = 100000)
  char classification = 'U';
  std::string intldesg;        // international designator, trimmed
  int epochyr = 0;             // two-digit epoch year as written
  int epochYear = 0;           // full year (57..99 -> 19xx, 00..56 -> 20xx)
  double epochdays = 0;        // day of the year with fraction, 1.0 = January 1st 00:00 UTC
  double ndot = 0;             // first derivative of the mean motion / 2, rev/day^2
  double nddot = 0;            // second derivative of the mean motion / 6, rev/day^3
  double bstar = 0;            // drag term, 1/earth radii
  int ephtype = 0;
  int elnum = 0;
  double inclination = 0;      // degrees
  double raan = 0;             // right ascension of the ascending node, degrees
  double eccentricity = 0;
  double argPerigee = 0;       // degrees
  double meanAnomaly = 0;      // degrees
  double meanMotion = 0;       // revolutions per day
  long revnum = 0;

  // Julian date of the epoch (UTC), split into a day part ending in .5 and a day fraction.
  double jdEpoch = 0;
  double jdEpochFraction = 0;
};

// Parses the two element lines (columns 1 to 69; anything after column 69 is ignored). A checksum
// that does not match is a warning and parsing goes on; a field that cannot be read throws TleError.
Elements ParseTle(std::string_view line1, std::string_view line2);
// The same with a name line first (a leading "0 " is dropped from it).
Elements ParseTle(std::string_view name, std::string_view line1, std::string_view line2);

// Writes an element set as its two lines, columns as the format fixes them, each line ending in
// its checksum: the inverse of ParseTle for every field it reads (the epoch from epochYear and
// epochdays; mean motion to 8 decimals, angles to 4, eccentricity to 7, drag terms to 5 digits).
// Throws std::invalid_argument for a field that does not fit its columns.
void FormatTle(const Elements& elements, std::string& line1, std::string& line2);

// The checksum digit of a line: the sum of its digits, minus signs counting 1, over columns 1-68.
int Checksum(std::string_view line);

}  // namespace sgp4
