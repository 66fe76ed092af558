#pragma once
// The development message server: the app's long connection on 127.0.0.1. Frames in both
// directions are a 4-byte little-endian signed length followed by that many UTF-8 bytes.
//   "@"          a heartbeat: answered with the same frame
//   empty body   skipped
//   other text   answered with "echo: <text>"
// Pushes "push <n>" (n counts per connection from 1) go to every connection, either on a timer
// of real time or, with a zero interval, one right after each echo, so that tests see them at
// known moments. A negative or oversized length closes that connection only.
#include <chrono>
#include <cstdint>
#include <memory>

namespace vantaro::app {

class MessageServer {
 public:
  struct Settings {
    // Time between pushes on each connection, counted from when it was accepted; zero: no timed
    // pushes, one push follows each echo instead.
    std::chrono::milliseconds pushInterval{5000};
    // A longer frame is a broken peer.
    int32_t maxFrameBytes = 1 << 20;
    // Beyond this many bytes waiting for a peer that does not read, the peer is dropped.
    size_t maxPendingBytes = 4u << 20;
    // Further connections are accepted and closed at once.
    int maxConnections = 64;
  };

  explicit MessageServer(Settings settings);
  MessageServer() : MessageServer(Settings{}) {}
  ~MessageServer();
  MessageServer(const MessageServer&) = delete;
  MessageServer& operator=(const MessageServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port) and serves on a thread of its own; throws
  // std::runtime_error when the port cannot be bound or the server already runs.
  void Start(int port);
  // Closes every connection and the listening socket; waits for the thread. Safe to repeat.
  void Stop();
  bool running() const;
  // The bound port, 0 before Start.
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantaro::app
