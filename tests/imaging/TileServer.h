/*
 * Answers tile requests from a handler that counts each one and looks up a status set by the test,
 * then sends either a generated JPEG or the bare status. The handler and the test's own calls
 * share two maps, so both sides take the same mutex.
 */
#pragma once
// A map-tile server on 127.0.0.1: every tile is a small JPEG whose colour encodes its column (red)
// and row (green); a test can make single tiles answer 404 or 500 and counts the requests.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/asset/Texture2D.h"
#include "tests/engine/web/WebTestServer.h"

namespace imagingtest {

inline std::string TileJpeg(int column, int row) {
  engine::Texture2D tex(8, 8, engine::TextureFormat::RGB24, false);
  // Colours move in steps of 4 levels: column 10 gives red 40/255 and column 63 gives 252/255,
  // while 64 would pass 1.0. JPEG is lossy, so decoded values may differ slightly.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      tex.SetPixel(x, y, engine::Color(static_cast<float>(column * 4) / 255.0f, static_cast<float>(row * 4) / 255.0f, 0.5f, 1));
  const std::vector<uint8_t> jpg = tex.EncodeToJPG(95);
  return std::string(jpg.begin(), jpg.end());
}

class TileServer {
 public:
  TileServer() {
    server_.http().Get(R"(/orvia/map/(\d+)X(\d+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::pair<int, int> tile{std::stoi(req.matches[1].str()), std::stoi(req.matches[2].str())};
      int status = 200;
      {
        // The lock covers only the maps, so encoding a tile does not hold up other requests.
        std::lock_guard lock(mutex_);
        ++requests_[tile];
        if (auto it = status_.find(tile); it != status_.end()) status = it->second;
      }
      res.status = status;
      if (status == 200) res.set_content(TileJpeg(tile.first, tile.second), "image/jpeg");
    });
    server_.Start();
  }
  // The maps and the mutex are destroyed before server_, so the server has to stop first, while
  // its handler can still use them.
  ~TileServer() { server_.Stop(); }

  std::string Base() const { return server_.Url(""); }
  void SetStatus(int column, int row, int status) {
    std::lock_guard lock(mutex_);
    status_[{column, row}] = status;
  }
  int Requests(int column, int row) {
    std::lock_guard lock(mutex_);
    return requests_[{column, row}];
  }
  int TotalRequests() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [tile, n] : requests_) total += n;
    return total;
  }

 private:
  webtest::TestServer server_;
  std::mutex mutex_;
  std::map<std::pair<int, int>, int> requests_;
  std::map<std::pair<int, int>, int> status_;
};

}  // namespace imagingtest
