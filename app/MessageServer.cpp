/*
 * Serves length-framed text messages to local TCP clients from one background thread built around
 * poll. Start binds the socket on the caller's thread, so a bind error reaches the caller, and
 * then launches Run. Each round of Run accepts, reads and answers, queues due pushes, sends, and
 * removes closed connections last. Answers and pushes are appended to a connection's out buffer,
 * and Write alone sends them. The connection list belongs to that thread; Stop reaches it through
 * a pipe, joins it and then closes the pipe and the listening socket.
 */
#include "app/MessageServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "net/FrameCodec.h"

namespace vantaro::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHeartbeat = "@";
// Received texts are logged up to this many bytes.
constexpr size_t kLoggedBytes = 200;

// At most kLoggedBytes of `text`, cut before a character rather than inside one.
std::string Shortened(const std::string& text) {
  if (text.size() <= kLoggedBytes) return text;
  // The text is longer than 200 bytes here, so text[end] exists. If a three-byte character starts
  // at byte 199, bytes 200 and 201 are continuation bytes, so end steps back to 199 and the whole
  // character is left out.
  size_t end = kLoggedBytes;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

struct MessageServer::Impl {
  struct Connection {
    int fd = -1;
    int number = 0;
    frames::Decoder in{0};  // given the settings' limit when accepted
    std::string out;
    int pushes = 0;
    Clock::time_point nextPush;
    // Set by Drop; the entry stays in the list until the end of the round, so loops over the list
    // are not disturbed.
    bool closed = false;
  };

  Settings settings;
  int listenFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<int> boundPort{0};
  std::atomic<bool> running{false};
  std::thread thread;
  std::list<Connection> connections;
  int accepted = 0;

  ~Impl() { CloseFds(); }

  void CloseFds() {
    for (int* fd : {&listenFd, &wakeRead, &wakeWrite}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  // Leaves what it has opened in the members when it throws; Start then calls CloseFds.
  void Bind(int port) {
    if (port < 0 || port > 65535) throw std::runtime_error("the message port must be between 0 and 65535");
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error(SystemError("pipe"));
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
    // Non-blocking, so that Accept can loop until no connection is waiting instead of stalling the
    // thread.
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) throw std::runtime_error(SystemError("socket"));
    const int on = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd, 16) != 0)
      throw std::runtime_error("cannot listen for messages on 127.0.0.1:" + std::to_string(port) + ": " +
                               std::strerror(errno));
    // With port 0 the system picks the port, so the real number is read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
  }

  void Log(const Connection& c, const std::string& text) {
    engine::Log::Info("messages: connection " + std::to_string(c.number) + " " + text);
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or a peer that left before it was accepted
      if (static_cast<int>(connections.size()) >= settings.maxConnections) {
        ::close(fd);
        engine::Log::Warning("messages: too many connections, one refused");
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      Connection& c = connections.emplace_back();
      c.in = frames::Decoder(settings.maxFrameBytes);
      c.fd = fd;
      c.number = ++accepted;
      c.nextPush = Clock::now() + settings.pushInterval;
      Log(c, "opened");
    }
  }

  void Push(Connection& c) { c.out += frames::Encode("push " + std::to_string(++c.pushes)); }

  void Handle(Connection& c, std::string body) {
    if (body.empty()) return;
    if (body == kHeartbeat) {
      c.out += frames::Encode(kHeartbeat);
      return;
    }
    Log(c, "says " + Shortened(body));
    c.out += frames::Encode("echo: " + body);
    if (settings.pushInterval.count() <= 0) Push(c);
  }

  // Closes the descriptor once: its number may be reused by a later connection, and a second close
  // could hit that one. The entry itself is only marked.
  void Drop(Connection& c, const std::string& why) {
    if (c.closed) return;
    Log(c, why);
    ::close(c.fd);
    c.closed = true;
  }

  // Reads what has arrived and answers every whole frame; a partial frame waits in `in`.
  void Read(Connection& c) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n == 0) return Drop(c, "closed");
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        return Drop(c, "failed: " + std::string(std::strerror(errno)));
      }
      c.in.Append(buffer, static_cast<size_t>(n));
      if (!Parse(c)) return;
    }
  }

  // Handles every whole frame received so far; false when the connection was dropped.
  bool Parse(Connection& c) {
    // After a bad length the start of the next frame is unknown, so the connection cannot go on.
    try {
      while (std::optional<std::string> body = c.in.Next()) Handle(c, *body);
    } catch (const frames::FrameError& e) {
      Drop(c, "sent a frame of length " + std::to_string(e.length()) + "; closed");
      return false;
    }
    return true;
  }

  void Write(Connection& c) {
    while (!c.closed && !c.out.empty()) {
      // MSG_NOSIGNAL turns a write to a peer that has gone into an EPIPE error instead of a
      // SIGPIPE, which would by default end the process.
      const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.out.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Drop(c, "failed: " + std::string(std::strerror(errno)));
    }
    if (c.out.size() > settings.maxPendingBytes) Drop(c, "does not read; closed");
  }

  // Milliseconds until the next push is due, -1 for none.
  int Timeout() const {
    if (settings.pushInterval.count() <= 0 || connections.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const Connection& c : connections) next = std::min(next, c.nextPush);
    // Rounded up: with 0.4 ms left, a wait of 0 would make poll return at once and spin until the
    // push is due, while 1 sleeps past it. An overdue push gives a negative wait, raised to 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
  }

  void PushDue() {
    // With a zero interval Handle queues the push after each echo; without this return each round
    // would add more.
    if (settings.pushInterval.count() <= 0) return;
    const auto now = Clock::now();
    for (Connection& c : connections) {
      if (c.closed || now < c.nextPush) continue;
      Push(c);
      // After a stall, the next push comes a full interval later instead of in a burst.
      c.nextPush = std::max(c.nextPush + settings.pushInterval, now);
    }
  }

  void Run() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wakeRead, POLLIN, 0});
      fds.push_back({listenFd, POLLIN, 0});
      // Entries from 2 on follow the list's order, which the reading loop relies on. POLLOUT is
      // asked for only while bytes wait, since an idle socket is nearly always writable and poll
      // would hardly ever sleep.
      for (const Connection& c : connections)
        fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
      if (::poll(fds.data(), fds.size(), Timeout()) < 0) {
        if (errno == EINTR) continue;
        engine::Log::Error(SystemError("messages: poll"));
        break;
      }
      if (fds[0].revents != 0) break;
      if (fds[1].revents & POLLIN) Accept();
      size_t i = 2;
      for (Connection& c : connections) {
        if (i >= fds.size()) break;  // accepted in this round: polled next time
        const short events = fds[i++].revents;
        if (events & (POLLIN | POLLHUP | POLLERR)) Read(c);
      }
      PushDue();
      // All connections are tried, not only those reported writable, so an answer queued in this
      // round can leave at once.
      for (Connection& c : connections) Write(c);
      connections.remove_if([](const Connection& c) { return c.closed; });
    }
    for (Connection& c : connections) Drop(c, "closed by the server");
    connections.clear();
  }
};

MessageServer::MessageServer(Settings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = settings; }

// Run uses the Impl, and destroying a joinable std::thread would end the process, so the thread is
// stopped first.
MessageServer::~MessageServer() { Stop(); }

void MessageServer::Start(int port) {
  if (impl_->running) throw std::runtime_error("the message server already runs");
  try {
    impl_->Bind(port);
  } catch (...) {
    impl_->CloseFds();
    throw;
  }
  impl_->running = true;
  impl_->thread = std::thread([this] { impl_->Run(); });
}

void MessageServer::Stop() {
  if (!impl_->thread.joinable()) return;
  const char wake = 1;
  while (::write(impl_->wakeWrite, &wake, 1) < 0 && errno == EINTR) {
  }
  // The thread still polls these descriptors, so they are closed only after it has ended.
  impl_->thread.join();
  impl_->CloseFds();
  impl_->running = false;
}

bool MessageServer::running() const { return impl_->running; }
int MessageServer::port() const { return impl_->boundPort; }

}  // namespace vantaro::app
