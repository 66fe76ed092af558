#pragma once
// Limits on what asset bytes may make the engine allocate, so a tiny hostile file (a PNG header
// that claims 16384 x 16384 pixels, a ZIP entry that inflates a thousandfold) cannot force a
// gigabyte allocation. Both are process-wide settings, read when an asset is made.
#include <cstdint>

namespace engine {

struct AssetLimits {
  // Largest picture accepted from image bytes (PNG, JPEG), as width * height, checked from the
  // header before any pixel buffer exists: 64 Mi pixels, an 8192 x 8192 texture (256 MiB as RGBA).
  uint64_t maxImagePixels = uint64_t(64) << 20;
  // Largest uncompressed size of one asset bundle entry: 256 MiB. Reading stops there, and also
  // as soon as an entry inflates past the size its archive declares.
  uint64_t maxBundleEntryBytes = uint64_t(256) << 20;
};

// The process-wide limits (defaults above); the program or a test may change them.
AssetLimits& assetLimits();

}  // namespace engine
