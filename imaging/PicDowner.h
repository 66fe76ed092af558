#pragma once
// PicDowner: fills nine raw images with the 3 x 3 mosaic of Web-Mercator map tiles (zoom 6,
// 64 x 64 tiles) around a point. Tiles are cached as JPEG files in the persistent folder and
// never downloaded again; a cached tile completes before SetLonLat returns.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/json/Fields.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/task/Task.h"
#include "engine/ui/RawImage.h"
#include "imaging/MapTileSettings.h"

namespace vantaro {

class PicDowner : public engine::MonoBehaviour {
 public:
  using Callback = std::function<void()>;
  static constexpr const char* kDefaultTileServer = MapTileSettings::kDefaultServer;
  // The tile's address below the server: "{0}" is the column, "{1}" the row.
  static constexpr const char* kTilePath = "/orvia/map/{0}X{1}.jpg";
  // Zoom level of the mosaic.
  static constexpr int lv = 6;
  // The deepest zoom level wgs84_to_tile takes: 2^24 tiles a side, the most whose numbers a float
  // (the result's type) holds exactly.
  static constexpr int kMaxLevel = 24;

  std::string typeName() const override { return "PicDowner"; }
  static void DeclareFields(engine::FieldList<PicDowner>& f);

  // Index 3 * r + c shows row offset r - 1 and column offset c - 1 (0: north-west, 8: south-east).
  std::vector<engine::Ref<engine::RawImage>> images;
  engine::Color defultColor = engine::Color(1, 1, 1, 1);

  // The cache file pattern ("<persistent>/mappic/{0}X{1}.jpg") and the download address pattern
  // (the tile server followed by kTilePath), and the two for one tile.
  static std::string localPathBase();
  static std::string baseUrl();
  static std::string TileFile(int column, int row);
  static std::string TileUrl(int column, int row);

  // The tile server (MapTileSettings): set for this run, the fallback when the build names none,
  // back to the build's setting (or the default when the build names none).
  static void SetTileServer(const std::string& base) { MapTileSettings::SetServer(base); }
  static void SetFallbackTileServer(const std::string& base) { MapTileSettings::SetFallbackServer(base); }
  static void ResetTileServer() { MapTileSettings::Reset(); }

  // Makes sure the tile cache folder exists (`a` is not used); SetLonLat runs it first.
  static void Init(const std::string& a);
  // A column or row outside the grid wraps to the opposite edge, whatever the longitude. Throws
  // std::invalid_argument for a longitude or latitude that is not a finite number.
  void SetLonLat(float lon, float lat, Callback allDown);
  // Tile column and row of a point; rows stay within 0 .. 2^level - 1 (the latitude is clamped to
  // the Mercator limit), columns run 0 .. 2^level (longitude 180 gives 2^level, wrapped by the
  // mosaic). Throws std::invalid_argument for a level outside 0 .. kMaxLevel and for a longitude or
  // latitude that is not a finite number.
  static engine::Vector2 wgs84_to_tile(float x, float y, int level);
  engine::Task DownloadPic(engine::Vector2 pos, engine::Ref<engine::RawImage> image, Callback onDown);

 protected:
  void OnDestroy() override;

 private:
  // Shows a decoded tile; false (nothing changed) when the bytes are no picture.
  bool Show(engine::RawImage* image, const uint8_t* data, size_t size, std::string& error);
  // The tile each cell (by instance id) got from this component last, released with it.
  std::map<int, engine::Ref<engine::Texture2D>> made_;
};

}  // namespace vantaro
