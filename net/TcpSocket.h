#pragma once
// The long connection's socket plumbing: the host look-up, the non-blocking connect and its
// completion, writes and reads, and the stop signal that wakes a worker wherever it waits. The
// connection's state machine (TcpNetManager) goes through these three classes only, so another
// transport (a WebSocket in the browser) can take their place without touching it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantaro {

namespace frames {
class Decoder;
}

// One address of a resolved host: a socket address of `family` (AF_INET, AF_INET6) as bytes.
struct TcpAddress {
  int family = 0;
  std::string bytes;
};

// A stop request that wakes a worker wherever it waits: in a sleep, or in TcpSocket::Read.
class TcpStopSignal {
 public:
  TcpStopSignal();
  ~TcpStopSignal();
  TcpStopSignal(const TcpStopSignal&) = delete;
  TcpStopSignal& operator=(const TcpStopSignal&) = delete;

  void Request();
  bool requested() const { return stopped_; }
  // Sleeps up to `ms`; true when stopped meanwhile.
  bool Sleep(int ms) const;

 private:
  friend class TcpSocket;
  [[maybe_unused]] int fd_;  // the browser's socket has no descriptor to wake
  std::atomic<bool> stopped_{false};
};

// The host look-up of one attempt, on a thread of its own that holds only this: an attempt
// abandoned meanwhile lets it finish on its own, and nobody waits for it.
class TcpLookup {
 public:
  using Resolver = std::function<std::vector<TcpAddress>(const std::string& host, int32_t port, bool ipv6)>;
  // The system's name service (getaddrinfo) for a stream socket; IPv6 with mapped IPv4 addresses
  // when `ipv6`. Throws std::runtime_error naming the host when it does not resolve. Blocks.
  static std::vector<TcpAddress> SystemResolve(const std::string& host, int32_t port, bool ipv6);
  // Starts the look-up through `resolve` (SystemResolve when empty).
  static std::shared_ptr<TcpLookup> Start(std::string host, int32_t port, bool ipv6, Resolver resolve);
  // Whether it has ended; then its addresses (at least one) or its error text are moved out.
  bool Take(std::vector<TcpAddress>& addresses, std::string& error);

 private:
  std::mutex mutex_;
  bool done_ = false;
  std::vector<TcpAddress> addresses_;
  std::string error_;
};

// One socket; it closes when the last holder (the manager or a worker) lets go, so a worker never
// uses a descriptor number that was closed and reused under it.
class TcpSocket {
 public:
  // What one Read takes at most: whatever has arrived up to this, so a burst costs few calls.
  static constexpr size_t kReadBytes = 256 * 1024;

  // Whether sockets are WebSockets to the development server's relay (the browser build): an
  // attempt's host and port are then the relay's, not the message server's.
  static bool OverWebSocket();

  // Starts a non-blocking connect to `address` with send and receive time-outs of `timeoutMs` and
  // no-delay. A refused or unreachable attempt is an outcome of the attempt, seen through
  // ConnectCompleted; throws std::runtime_error only when the attempt cannot start.
  static std::shared_ptr<TcpSocket> Connect(const TcpAddress& address, bool ipv6, int timeoutMs);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Whether the pending connect has completed, either way. Never blocks.
  bool ConnectCompleted() const;
  // After completion: whether it connected. If so, later reads and writes block, bounded by the
  // time-outs, and the socket counts as connected.
  bool FinishConnect();
  bool connected() const { return connected_; }

  // Writes all of `bytes`, one writer at a time so that frames never interleave; "" or the
  // failure text (the socket then no longer counts as connected).
  std::string Write(std::string_view bytes);
  // Waits until bytes arrive, looking at `stop` at least every `pollMs`, and reads what is there
  // into `decoder`; false when stopped. The end of the stream or an error throws
  // std::runtime_error with its text.
  bool Read(frames::Decoder& decoder, const TcpStopSignal& stop, int pollMs);
  // Reads what has arrived into `decoder` without waiting; false when nothing has. Throws as
  // Read does.
  bool TryRead(frames::Decoder& decoder);
  // Ends every blocking call on the socket at once (in any thread) without closing it; whether
  // that worked.
  bool Shutdown();

 private:
  explicit TcpSocket(int fd) : fd_(fd) {}
  [[maybe_unused]] int fd_;  // the browser's socket has no descriptor to wake
  std::atomic<bool> connected_{false};
  std::mutex writeMutex_;
};

}  // namespace vantaro
