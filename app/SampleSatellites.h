#pragma once
// The development server's element sets: a few sample orbits (a space-station-like low orbit, a
// sun-synchronous polar orbiter, a navigation orbit, a geostationary and a highly elliptical
// orbit) made from fixed mean elements, dated the UTC day of the request. They are labelled as
// samples: no real satellite flies them.
#include <cstdint>
#include <string>

namespace vantaro::app {

// The answer to a satellites request at `unixNow`: comment lines ("# ...", the last naming the
// server's time as "# server time: <Unix seconds>"), then a name line and the two element lines
// of each sample orbit, with correct checksums.
std::string SampleElementSets(int64_t unixNow);

}  // namespace vantaro::app
