#pragma once
// Where the map tiles come from: the tile server's base address (scheme, host, port, maybe a path;
// no trailing "/"). In order: the address set for this run (the program or a test), "tileServer"
// of the packaged BuildSettings.json (a view of the packaged configuration reader,
// engine/settings/PackagedConfig.h, with its error rule), the fallback the program sets (the
// development server it runs in-process), kDefaultServer.
#include <string>

namespace vantaro {

class MapTileSettings {
 public:
  static constexpr const char* kFileName = "BuildSettings.json";
  static constexpr const char* kDefaultServer = "http://127.0.0.1:8086";

  static std::string Server();
  static void SetServer(std::string base);
  static void SetFallbackServer(std::string base);
  // Drops the address and the fallback set for this run, and what was read of the file.
  static void Reset();
};

}  // namespace vantaro
