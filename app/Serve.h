#pragma once
// The development server: a folder's resources, web bundles and version answer over HTTP on
// 127.0.0.1, for `vantaro serve` and for `vantaro run` when no server is configured.
//   DIR/res      resources (Version.txt and the files it lists), under /res/Android/
//   DIR/abs      web bundles, under /abs/Android/
//   DIR/version.json   the members of the answer to POST /getversioninfo
//   DIR/mappic   map tiles, under /mappic/ (when present)
//   GET /messages/address   {"host":"127.0.0.1","port":N,"pushSeconds":S,"websocket":"ws://127.0.0.1:R/"}:
//                           where the message server beside it (app/MessageServer.h) listens, how
//                           often it pushes (0: one push answers each message), and the WebSocket
//                           relay to it for pages (app/WebSocketRelay.h; pages of this server only)
#include <memory>
#include <string>
#include <vector>

#include "app/MessageServer.h"
#include "app/WebSocketRelay.h"

namespace vantaro::app {

class DevServer {
 public:
  // Throws std::runtime_error when DIR is not a folder.
  explicit DevServer(std::string dir);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // What the folder gives each route, one line each ("/res/Android/  DIR/res, version 3"), and a
  // warning for each part it lacks (what a client then gets).
  struct Contents {
    std::vector<std::string> served;
    std::vector<std::string> warnings;
  };
  Contents Describe() const;

  // Seconds an idle kept-alive connection holds a worker (1 by default; Stop waits for workers).
  void SetKeepAliveSeconds(int seconds);

  // The message server's settings and port (0: a free one, the default); read by Start and Listen.
  MessageServer::Settings& messageSettings();
  void SetMessagePort(int port);
  // The relay's settings (its origins are this server's own) and port (0: a free one, the
  // default); read by Start and Listen.
  WebSocketRelay::Settings& relaySettings();
  void SetRelayPort(int port);
  // Serves the browser build's page from `folder` (index.html, the program's .js and .wasm, the
  // packaged folder) under "/", beside the paths above; throws when it holds no index.html.
  void ServePage(const std::string& folder);

  // Listens on 127.0.0.1:`port` (0: a free port) on a thread of its own, and starts the message
  // server and the relay; throws when a port cannot be bound (and then none of the three runs).
  void Start(int port);
  // Serves on the calling thread until Stop (the message server and the relay on their own).
  void Listen(int port);
  // Stops the three servers. Safe to repeat. This process's own idle client connections are closed
  // first, so that no worker waits out its keep-alive for a client that will not come back.
  void Stop();
  int port() const;
  int messagePort() const;
  int relayPort() const;
  // "http://127.0.0.1:<port>/"
  std::string Base() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantaro::app
