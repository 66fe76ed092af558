#pragma once
// App.MatchGolden: the frame drawn now against a stored picture of $VANTARO_GOLDEN_DIR.
#include <cstdint>
#include <optional>
#include <string>

namespace vantaro::app {

// Compares with `<dir>/<name>.png`, each channel within `tolerance` (8 by default); on a mismatch
// writes `.actual.png` and `.diff.png` to $VANTARO_GOLDEN_OUT and throws naming them. With
// VANTARO_UPDATE_GOLDEN=1 it writes the stored picture instead.
void MatchGolden(const std::string& name, std::optional<int64_t> tolerance);

}  // namespace vantaro::app
