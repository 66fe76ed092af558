#include "imaging/PicDowner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {

using engine::Vector2;

namespace {

constexpr std::string_view kTileFolderOnServer = "/orvia/map/";
static_assert(std::string_view(PicDowner::kTilePath).starts_with(kTileFolderOnServer));

std::string TileName(int column, int row) { return std::to_string(column) + "X" + std::to_string(row) + ".jpg"; }

void RequireFiniteDegrees(const char* who, const char* what, float value) {
  if (!std::isfinite(value))
    throw std::invalid_argument(std::string(who) + ": " + what + " " + std::to_string(value) + " is not a finite number");
}

// A tile number as an int. Every number outside the grid wraps to the same edge tile, so a far-off
// finite longitude is held to a range whose neighbours (+-1) still fit an int: the result is the
// same, and the conversion is defined.
int TileNumber(float value) {
  constexpr double kLimit = double(1 << 30);
  return static_cast<int>(std::clamp(static_cast<double>(value), -kLimit, kLimit));
}

}  // namespace

void PicDowner::DeclareFields(engine::FieldList<PicDowner>& f) {
  f("images", &PicDowner::images)("defultColor", &PicDowner::defultColor);
}

std::string PicDowner::localPathBase() { return engine::PersistentPath(engine::Persistent::Tiles, "{0}X{1}.jpg"); }

std::string PicDowner::baseUrl() { return MapTileSettings::Server() + kTilePath; }

std::string PicDowner::TileFile(int column, int row) {
  return engine::PersistentPath(engine::Persistent::Tiles, TileName(column, row));
}

std::string PicDowner::TileUrl(int column, int row) {
  return MapTileSettings::Server() + std::string(kTileFolderOnServer) + TileName(column, row);
}

void PicDowner::Init(const std::string& /*a*/) {
  const std::string folder = engine::PersistentPath(engine::Persistent::Tiles);
  if (!engine::fs::IsDirectory(folder)) {
    try {
      engine::fs::CreateDirectories(folder);
    } catch (const engine::IoError& e) {
      engine::Log::Error(e.what());
    }
  }
}

Vector2 PicDowner::wgs84_to_tile(float x, float y, int level) {
  RequireFiniteDegrees("wgs84_to_tile", "longitude", x);
  RequireFiniteDegrees("wgs84_to_tile", "latitude", y);
  // Tile numbers must stay exact in the float result.
  if (level < 0 || level > kMaxLevel) {
    throw std::invalid_argument("wgs84_to_tile: zoom level " + std::to_string(level) + " is outside 0.." +
                                std::to_string(kMaxLevel));
  }
  const float lat = std::fmin(std::fmax(y, -85.05113f), 85.05113f);
  const int n = static_cast<int>(std::pow(2.0, level));
  const float column = std::floor((x + 180.0f) / 360.0f * static_cast<float>(n));
  const float row = std::floor(
      (1.0f - (std::log(std::tan((lat + 90.0f) * 3.1415927f / 360.0f)) / 0.017453292f / 180.0f + 1.0f) * 0.5f) *
      static_cast<float>(n));
  // In single precision the clamp latitude itself lands one row beyond the grid (-1 in the north,
  // n in the south), which the mosaic would wrap to the opposite edge: rows stay on the grid.
  return Vector2(column, std::clamp(row, 0.0f, static_cast<float>(n - 1)));
}

void PicDowner::SetLonLat(float lon, float lat, Callback allDown) {
  RequireFiniteDegrees("SetLonLat", "longitude", lon);
  RequireFiniteDegrees("SetLonLat", "latitude", lat);
  Init("");
  const Vector2 centre = wgs84_to_tile(lon, lat, lv);
  const int total = static_cast<int>(images.size());
  auto count = std::make_shared<int>(0);
  Callback done = [count, total, allDown] {
    if (++*count == total && allDown) allDown();
  };
  const int last = (1 << lv) - 1;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const size_t index = static_cast<size_t>(3 * r + c);
      if (index >= images.size()) continue;
      int column = TileNumber(centre.x) + c - 1;
      int row = TileNumber(centre.y) + r - 1;
      engine::Log::Info(std::to_string(column) + "," + std::to_string(row));
      if (column < 0) column = last;
      if (column > last) column = 0;
      if (row < 0) row = last;
      if (row > last) row = 0;
      StartCoroutine(DownloadPic(Vector2(static_cast<float>(column), static_cast<float>(row)), images[index], done));
    }
  }
}

bool PicDowner::Show(engine::RawImage* image, const uint8_t* data, size_t size, std::string& error) {
  auto* tex = engine::New<engine::Texture2D>(2, 2);
  // Decoding comes before any change to the image, so bad bytes leave the cell as it was.
  if (!tex->TryLoadImage(data, size, false, error)) {
    engine::Object::DestroyImmediate(tex);
    return false;
  }
  // Point filtering and clamping keep a tile's edge from blending with its opposite edge, which
  // would show as seams in the mosaic.
  tex->SetFilterMode(engine::FilterMode::Point);
  tex->SetWrapMode(engine::TextureWrapMode::Clamp);
  tex->Apply();
  // With no image to fill, the bytes still count as a good picture, so DownloadPic can cache them.
  if (image == nullptr) {
    engine::Object::DestroyImmediate(tex);
    return true;
  }
  // The tile this cell showed before, if it was ours, goes now: repeated calls never pile up.
  engine::Ref<engine::Texture2D>& shown = made_[image->GetInstanceID()];
  if (shown && image->texture.get() == shown.get()) engine::Object::Destroy(shown.get());
  shown = tex;
  image->texture = tex;
  // Clears the tint that an earlier failed download may have left.
  image->color = engine::Color::white();
  return true;
}

engine::Task PicDowner::DownloadPic(Vector2 pos, engine::Ref<engine::RawImage> image, Callback onDown) {
  const int column = static_cast<int>(pos.x);
  const int row = static_cast<int>(pos.y);
  const std::string localPath = TileFile(column, row);
  if (engine::fs::IsFile(localPath)) {
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = engine::fs::ReadBytes(localPath);
    if (bytes && Show(image.get(), bytes->data(), bytes->size(), error)) {
      if (onDown) onDown();
      co_return;
    }
    // A damaged cache file would be served forever: drop it and fetch the tile anew.
    engine::Log::Warning("map tile " + localPath + " is unreadable (" + error + "), fetching it again");
    engine::fs::DeleteFile(localPath);
  }

  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(TileUrl(column, row));
  request->SetTimeout(10);
  request->SetOwner(this);
  auto trip = engine::WebRoundTrip(std::move(request));
  engine::WebResponse response = co_await trip;

  engine::RawImage* target = image.get();
  std::string error;
  if (response.ok() && response.responseCode == 200) {
    if (Show(target, reinterpret_cast<const uint8_t*>(response.body.data()), response.body.size(), error)) {
      try {
        // Replaced atomically: a crash mid-write never leaves a truncated tile in the cache.
        engine::fs::AtomicReplace(localPath, response.body);
      } catch (const engine::IoError& e) {
        engine::Log::Error(std::string("失败") + e.what());
      }
    } else {
      // Not a picture: shown as failed and not cached.
      if (target != nullptr) target->color = defultColor;
      engine::Log::Error("失败" + error);
    }
  } else if (response.responseCode == 404) {
    if (target != nullptr) target->color = defultColor;
  } else {
    if (target != nullptr) target->color = defultColor;
    engine::Log::Error("失败" + response.error);
  }
  if (onDown) onDown();
}

void PicDowner::OnDestroy() {
  // Only textures made by this component are destroyed here; the images themselves belong to the
  // scene.
  for (auto& [id, tex] : made_) {
    if (tex) engine::Object::Destroy(tex.get());
  }
  made_.clear();
}

}  // namespace vantaro
