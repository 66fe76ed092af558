#pragma once
// The drawn screen as a picture: saving it, and comparing it with a stored picture.
#include <optional>
#include <string>

namespace vantaro::app {

// Ends the headless GL context once the engine is gone, so that the driver's threads (its
// rasteriser and its shader-cache writer) finish and are joined before the process exits: a
// leak check at exit that stops threads still writing can crash.
void ShutDownDrawing();

enum class PictureFormat { Png, Jpeg };

// The format a picture's file name asks for: ".png", ".jpg" or ".jpeg" in any case; none for
// another name.
std::optional<PictureFormat> ScreenshotFormatOf(const std::string& path);

// Writes the screen as last drawn in the format its name asks for; what went wrong, or none.
std::optional<std::string> SaveScreenshot(const std::string& path);

// Compares the screen as last drawn with the PNG at `expected`, channel by channel. None when every
// pixel is within `tolerance`; else what differs, after writing `<outDir>/<name>.actual.png` and a
// `.diff.png` (differing pixels red over a dimmed copy) and naming them.
std::optional<std::string> MatchScreen(const std::string& expected, int tolerance, const std::string& outDir,
                                       const std::string& name);

}  // namespace vantaro::app
