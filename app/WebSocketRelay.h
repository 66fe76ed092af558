#pragma once
// The development server's WebSocket relay. A page cannot open a TCP connection, so the browser's
// long connection speaks WebSocket to this relay, which opens one TCP connection to the message
// server for each WebSocket and copies the bytes both ways unchanged: the long connection's frames,
// heartbeats and reconnection are the two ends' business, not the relay's.
//   - A page's binary messages go to the message server as they are; what the message server
//     sends goes back in binary messages of whatever size the reads give, so the page reads one
//     byte stream (message boundaries mean nothing). Text messages are refused (close 1003).
//   - The handshake is RFC 6455's; a page from another origin than `origins` is refused with 403.
//     A request without Origin does not come from a browser, and passes: such a client could as
//     well connect to the message server itself.
//   - Beyond maxConnections at once, further connections are answered 503 before the upgrade.
//   - A frame or message over maxMessageBytes closes with 1009, an unmasked frame with 1002;
//     pings are answered, a close is echoed and ends both connections. When the message server
//     closes its side the page gets 1000, when that connection fails or the relay stops 1001.
// It listens on 127.0.0.1 and relays only to the one message server it was made for. In
// production any WebSocket-to-TCP proxy in front of the real message server does the same job.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantaro::app {

class WebSocketRelay {
 public:
  struct Settings {
    // Origins of the pages that may connect ("http://127.0.0.1:8080"), compared ignoring case.
    std::vector<std::string> origins;
    // WebSockets being opened or relayed at once.
    int maxConnections = 64;
    // The message server's largest frame (1 MiB) with its length prefix fits in one message.
    uint64_t maxMessageBytes = (1u << 20) + 4;
    // Bytes waiting for a side that does not read; beyond them the other side is not read until
    // they drain.
    size_t maxPendingBytes = 4u << 20;
    // A connection that has not sent its whole handshake by then is dropped.
    std::chrono::milliseconds handshakeTimeout{10000};
    // How long a close waits for the page's answer, and a refused or closed connection for the
    // page to leave, before the socket is closed anyway.
    std::chrono::milliseconds closeTimeout{5000};
  };

  // Relays to the message server on 127.0.0.1:`targetPort`.
  WebSocketRelay(Settings settings, int targetPort);
  ~WebSocketRelay();
  WebSocketRelay(const WebSocketRelay&) = delete;
  WebSocketRelay& operator=(const WebSocketRelay&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port) and serves on a thread of its own; throws
  // std::runtime_error when the port cannot be bound or the relay already runs.
  void Start(int port);
  // Replaces the settings' origins, also while the relay runs (the page server's port may be
  // known only once the relay listens).
  void SetOrigins(std::vector<std::string> origins);
  // Sends 1001 to every open WebSocket, closes every connection and waits for the thread. Safe
  // to repeat.
  void Stop();
  bool running() const;
  // The bound port, 0 before Start.
  int port() const;
  // WebSockets being opened or relayed (what maxConnections counts).
  int connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantaro::app
