#pragma once
// A message server for the long-connection tests, on 127.0.0.1 and a free port: it accepts one
// connection after another, records every frame it reads, echoes heartbeats ("@") unless told not
// to, and sends what the test asks on the current connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tcptest {

// Encodes one frame: 4-byte little-endian signed length, then the bytes.
inline std::string Frame(std::string_view body, int32_t length) {
  std::string out;
  const auto n = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  out.append(body);
  return out;
}
inline std::string Frame(std::string_view body) { return Frame(body, static_cast<int32_t>(body.size())); }

// Binds a listening socket on 127.0.0.1 (port 0: a free one).
inline int Listen(uint16_t port = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  return fd;
}

inline uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A port on which nothing listens, so connecting to it is refused, held for the object's life: the
// socket stays bound (without SO_REUSEADDR), so no other test's server takes the port meanwhile
// and no client connects to itself through it.
class Refuser {
 public:
  Refuser() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      if (fd_ >= 0) ::close(fd_);
      throw std::runtime_error("cannot bind on 127.0.0.1");
    }
    port_ = PortOf(fd_);
  }
  ~Refuser() { ::close(fd_); }
  Refuser(const Refuser&) = delete;
  Refuser& operator=(const Refuser&) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

class Peer {
 public:
  struct Received {
    int connection;     // 1 for the first accepted connection
    int32_t length;     // the length prefix as sent
    std::string body;
  };

  Peer() : listen_(Listen()), port_(PortOf(listen_)), thread_([this] { Run(); }) {}
  ~Peer() {
    stop_ = true;
    thread_.join();
    if (conn_ >= 0) ::close(conn_);
    ::close(listen_);
  }

  uint16_t port() const { return port_; }
  void SetEcho(bool on) { echo_ = on; }

  // Writes raw bytes on the current connection (false when there is none).
  bool SendRaw(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (conn_ < 0) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t w = ::send(conn_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (w <= 0) return false;
      sent += static_cast<size_t>(w);
    }
    return true;
  }
  bool Send(std::string_view body) { return SendRaw(Frame(body)); }

  // Ends the current connection: gracefully (everything sent arrives first) or by reset.
  void Drop(bool reset = false) {
    std::lock_guard lock(mutex_);
    if (conn_ < 0) return;
    if (reset) {
      linger l{1, 0};
      ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::shutdown(conn_, SHUT_RDWR);
    ::close(conn_);
    conn_ = -1;
    ended_++;
    changed_.notify_all();
  }

  int accepted() const { return accepted_; }
  // Connections that ended, by the peer's Drop or by the client closing its side.
  int ended() const { return ended_; }
  bool connected() const {
    std::lock_guard lock(mutex_);
    return conn_ >= 0;
  }
  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int HeartbeatsOn(int connection) const {
    int n = 0;
    for (const auto& r : received())
      if (r.connection == connection && r.body == "@") ++n;
    return n;
  }

 private:
  void Run() {
    std::string pending;
    while (!stop_) {
      int conn;
      {
        std::lock_guard lock(mutex_);
        conn = conn_;
      }
      pollfd p{conn >= 0 ? conn : listen_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      if (conn < 0) {
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        const int on = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(mutex_);
        conn_ = c;
        ++accepted_;
        pending.clear();
        changed_.notify_all();
        continue;
      }
      char buf[65536];
      const ssize_t r = ::recv(conn, buf, sizeof buf, 0);
      if (r <= 0) {
        std::lock_guard lock(mutex_);
        if (conn_ == conn) {
          ::close(conn_);
          conn_ = -1;
          ++ended_;
        }
        continue;
      }
      pending.append(buf, static_cast<size_t>(r));
      while (pending.size() >= 4) {
        int32_t n;
        std::memcpy(&n, pending.data(), 4);
        if (n < 0 || pending.size() < 4 + static_cast<size_t>(n)) break;
        std::string body = pending.substr(4, static_cast<size_t>(n));
        pending.erase(0, 4 + static_cast<size_t>(n));
        {
          std::lock_guard lock(mutex_);
          received_.push_back({accepted_, n, body});
        }
        if (body == "@" && echo_) Send("@");
      }
    }
  }

  int listen_;
  uint16_t port_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> echo_{true};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int conn_ = -1;
  std::atomic<int> accepted_{0};
  std::atomic<int> ended_{0};
  std::vector<Received> received_;
  std::thread thread_;
};

// A server that accepts every connection and closes it at once, without reading or writing.
class Dropper {
 public:
  Dropper() : listen_(Listen()), port_(PortOf(listen_)), thread_([this] { Run(); }) {}
  ~Dropper() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ::close(c);
      ++accepted_;
    }
  }

  int listen_;
  uint16_t port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace tcptest
