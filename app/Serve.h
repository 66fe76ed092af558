#pragma once
// The development server: a folder's resources, web bundles and version answer over HTTP on
// 127.0.0.1, for `vantaro serve` and for `vantaro run` when no server is configured.
//   DIR/res      resources (Version.txt and the files it lists), under /res/Android/
//   DIR/abs      web bundles, under /abs/Android/
//   DIR/version.json   the members of the answer to POST /getversioninfo
//   DIR/mappic   map tiles, under /mappic/ (when present)
//   GET /messages/address   {"host":"127.0.0.1","port":N,"pushSeconds":S}: where the message
//                           server beside it (app/MessageServer.h) listens and how often it pushes
//                           (0: one push answers each message)
#include <memory>
#include <string>

#include "app/MessageServer.h"

namespace vantaro::app {

class DevServer {
 public:
  // Throws std::runtime_error when DIR is not a folder.
  explicit DevServer(std::string dir);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // The message server's settings and port (0: a free one, the default); read by Start and Listen.
  MessageServer::Settings& messageSettings();
  void SetMessagePort(int port);

  // Listens on 127.0.0.1:`port` (0: a free port) on a thread of its own, and starts the message
  // server; throws when a port cannot be bound.
  void Start(int port);
  // Serves on the calling thread until Stop (the message server on its own thread).
  void Listen(int port);
  // Stops both servers. Safe to repeat.
  void Stop();
  int port() const;
  int messagePort() const;
  // "http://127.0.0.1:<port>/"
  std::string Base() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantaro::app
