/*
 * Works out the tile server's base address anew on each call, so a changed setting shows in the
 * next address built from it. The setters and Reset share one function-local object with Server.
 */
#include "imaging/MapTileSettings.h"

#include <optional>

#include "engine/settings/PackagedConfig.h"

namespace vantaro {
namespace {

// This view's member of the file.
struct TileServerFile {
  std::string tileServer;
  static void DeclareFields(engine::FieldList<TileServerFile>& f) { f("tileServer", &TileServerFile::tileServer); }
};

// The server is optional, so even an empty address set for the run counts as set and wins.
struct RunChoice {
  std::optional<std::string> server;
  std::string fallback = MapTileSettings::kDefaultServer;
};

RunChoice& tileServerChoice() {
  static RunChoice c;
  return c;
}

}  // namespace

std::string MapTileSettings::Server() {
  if (tileServerChoice().server) return *tileServerChoice().server;
  // Only the file's value loses its trailing slashes; a value of slashes alone ends up empty and
  // yields the fallback.
  std::string base = engine::PackagedConfig::View<TileServerFile>(kFileName).tileServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? tileServerChoice().fallback : base;
}

void MapTileSettings::SetServer(std::string base) { tileServerChoice().server = std::move(base); }

void MapTileSettings::SetFallbackServer(std::string base) { tileServerChoice().fallback = std::move(base); }

void MapTileSettings::Reset() {
  tileServerChoice() = RunChoice{};
  engine::PackagedConfig::Forget(kFileName);
}

}  // namespace vantaro
