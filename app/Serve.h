#pragma once
// The development server: a folder's resources, web bundles and version answer over HTTP on
// 127.0.0.1, for `vantaro serve` and for `vantaro run` when no server is configured.
//   DIR/res      resources (Version.txt and the files it lists), under /res/Android/
//   DIR/abs      web bundles, under /abs/Android/
//   DIR/version.json   the members of the answer to POST /getversioninfo
//   DIR/mappic   map tiles, under /mappic/ (when present)
#include <memory>
#include <string>

namespace vantaro::app {

class DevServer {
 public:
  // Throws std::runtime_error when DIR is not a folder.
  explicit DevServer(std::string dir);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port) on a thread of its own; throws when the port
  // cannot be bound.
  void Start(int port);
  // Serves on the calling thread until Stop.
  void Listen(int port);
  void Stop();
  int port() const;
  // "http://127.0.0.1:<port>/"
  std::string Base() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantaro::app
