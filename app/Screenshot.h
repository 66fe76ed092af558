#pragma once
// The drawn screen as a picture: saving it, and comparing it with a stored picture.
#include <optional>
#include <string>

namespace vantaro::app {

// Writes the screen as last drawn as PNG; what went wrong, or none.
std::optional<std::string> SaveScreenshot(const std::string& path);

// Compares the screen as last drawn with the PNG at `expected`, channel by channel. None when every
// pixel is within `tolerance`; else what differs, after writing `<outDir>/<name>.actual.png` and a
// `.diff.png` (differing pixels red over a dimmed copy) and naming them.
std::optional<std::string> MatchScreen(const std::string& expected, int tolerance, const std::string& outDir,
                                       const std::string& name);

}  // namespace vantaro::app
