#include "app/WebSocketRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/log/Log.h"
#include "net/WebSocket.h"

namespace vantaro::app {
namespace {

namespace ws = vantaro::websocket;
using RelayClock = std::chrono::steady_clock;

// A handshake longer than this is refused (431): browsers send well under 2 KiB.
constexpr size_t kMaxHandshakeBytes = 8192;
constexpr size_t kRelayChunk = 65536;

std::string RelayErrno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool SameOrigin(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Outside text for a log line or a refusal's body: printable ASCII, the rest as '?', at most 200.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if (c < 0x20 || c > 0x7e) c = '?';
  return out;
}

void NoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

struct WebSocketRelay::Impl {
  // Handshake: reading the page's request. Connecting: the request was good, the connection to
  // the message server is being made (the 101 waits for it). Open: relaying. Closing: the relay
  // sent its close and waits for the page's. Draining: the last bytes (a refusal, a close) go
  // out, then the relay's side is shut and what the page still sends is read and dropped until it
  // leaves, so that the last bytes are not lost to a reset.
  enum class Phase { Handshake, Connecting, Open, Closing, Draining };

  struct Link {
    int number = 0;
    int page = -1;  // the WebSocket's socket
    int tcp = -1;   // the connection to the message server
    Phase phase = Phase::Handshake;
    std::string head;
    std::string pageOut;
    std::string tcpOut;
    std::optional<ws::MessageReader> reader;
    std::string accept;  // the 101 answer
    RelayClock::time_point deadline = RelayClock::time_point::max();
    bool pageShut = false;
    bool tcpCloseWhenFlushed = false;
    bool tcpShut = false;
    int pageSlot = -1;
    int tcpSlot = -1;
  };

  Settings settings;
  std::mutex originsLock;  // guards settings.origins
  int target = 0;
  int listenFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<int> boundPort{0};
  std::atomic<bool> running{false};
  std::atomic<int> active{0};
  std::thread thread;
  std::list<Link> links;
  int accepted = 0;
  // Out of file descriptors: the listening socket is not polled until a connection ends or a
  // second has passed (it would stay readable, and the loop spin).
  RelayClock::time_point acceptResumes = RelayClock::time_point::min();

  ~Impl() { CloseFds(); }

  void CloseFds() {
    for (int* fd : {&listenFd, &wakeRead, &wakeWrite}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  void Bind(int port) {
    if (port < 0 || port > 65535) throw std::runtime_error("the relay port must be between 0 and 65535");
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error(RelayErrno("pipe"));
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) throw std::runtime_error(RelayErrno("socket"));
    const int on = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, SOMAXCONN) != 0) {
      if (errno == EADDRINUSE)
        throw std::runtime_error("port " + std::to_string(port) + " on 127.0.0.1 (the WebSocket relay) is already in use");
      throw std::runtime_error("cannot listen for the WebSocket relay on 127.0.0.1:" + std::to_string(port) + ": " +
                               std::strerror(errno));
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
  }

  void Log(const Link& l, const std::string& text) {
    engine::Log::Info("relay: connection " + std::to_string(l.number) + " " + text);
  }

  static bool Relaying(const Link& l) { return l.phase != Phase::Draining; }

  void CloseTcp(Link& l) {
    if (l.tcp >= 0) ::close(l.tcp);
    l.tcp = -1;
    l.tcpOut.clear();
    l.tcpCloseWhenFlushed = false;
    l.tcpShut = false;
  }
  void ClosePage(Link& l) {
    if (l.page >= 0) ::close(l.page);
    l.page = -1;
    l.pageOut.clear();
  }
  // What the page sent before it left or closed still reaches the message server: the relay's
  // side is shut once it is out, and the socket closed when the server has closed its side (a
  // close with the server's answers unread would reset the connection, and could take the last
  // of the page's bytes with it).
  void FinishTcp(Link& l) {
    if (l.tcp >= 0) l.tcpCloseWhenFlushed = true;
  }
  void Drain(Link& l) {
    l.phase = Phase::Draining;
    l.deadline = RelayClock::now() + settings.closeTimeout;
  }

  void Refuse(Link& l, int status, const std::string& why) {
    engine::Log::Warning("relay: connection " + std::to_string(l.number) + " refused (" + std::to_string(status) +
                         "): " + why);
    CloseTcp(l);
    l.pageOut = ws::Refusal(status, why);
    Drain(l);
  }

  // The page broke the protocol: close with `code`, and what it sent before still goes through.
  void Fail(Link& l, uint16_t code, const std::string& why) {
    Log(l, "closed (" + std::to_string(code) + "): " + why);
    if (l.phase == Phase::Open) l.pageOut += ws::EncodeClose(code, why);
    FinishTcp(l);
    Drain(l);
  }

  // The message server's side ended: tell the page, and wait for its close.
  void TcpGone(Link& l, uint16_t code, const std::string& why) {
    Log(l, "closed (" + std::to_string(code) + "): " + why);
    CloseTcp(l);
    if (l.phase != Phase::Open) return;
    l.pageOut += ws::EncodeClose(code, why);
    l.phase = Phase::Closing;
    l.deadline = RelayClock::now() + settings.closeTimeout;
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          engine::Log::Warning(RelayErrno("relay: cannot take more connections for now"));
          acceptResumes = RelayClock::now() + std::chrono::seconds(1);
        }
        return;  // EAGAIN, or a peer that left before it was accepted
      }
      const auto relaying = std::count_if(links.begin(), links.end(), Relaying);
      const auto draining = static_cast<long>(links.size()) - relaying;
      if (relaying >= settings.maxConnections && draining >= settings.maxConnections) {
        ::close(fd);  // a flood: not even a refusal
        continue;
      }
      NoDelay(fd);
      Link& l = links.emplace_back();
      l.page = fd;
      l.number = ++accepted;
      if (relaying >= settings.maxConnections) {
        Refuse(l, 503, "too many connections (at most " + std::to_string(settings.maxConnections) + ")");
        continue;
      }
      l.deadline = RelayClock::now() + settings.handshakeTimeout;
    }
  }

  bool Allowed(const std::string& origin) {
    const std::lock_guard<std::mutex> lock(originsLock);
    return std::any_of(settings.origins.begin(), settings.origins.end(),
                       [&](const std::string& o) { return SameOrigin(o, origin); });
  }

  void Handshake(Link& l) {
    const std::optional<size_t> end = ws::HeadEnd(l.head);
    if (end.value_or(l.head.size()) > kMaxHandshakeBytes) return Refuse(l, 431, "the handshake is longer than 8 KiB");
    if (!end) return;
    const ws::Upgrade upgrade = ws::ParseUpgrade(std::string_view(l.head).substr(0, *end));
    if (upgrade.status != 101) return Refuse(l, upgrade.status, upgrade.reason);
    if (upgrade.origin && !Allowed(*upgrade.origin))
      return Refuse(l, 403, "pages from " + Printable(*upgrade.origin) + " may not connect");
    l.tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (l.tcp < 0) return Refuse(l, 503, RelayErrno("socket"));
    NoDelay(l.tcp);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(target));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(l.tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
      return Refuse(l, 502, RelayErrno("the message server cannot be reached"));
    l.reader.emplace(ws::Role::Server, settings.maxMessageBytes);
    // Frames the page sent right behind its request wait for the upgrade.
    l.reader->Append(l.head.data() + *end, l.head.size() - *end);
    l.head.clear();
    l.head.shrink_to_fit();
    l.accept = ws::AcceptResponse(upgrade.key);
    l.phase = Phase::Connecting;
    l.deadline = RelayClock::now() + settings.handshakeTimeout;
  }

  void Connected(Link& l) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(l.tcp, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
      errno = error;
      return Refuse(l, 502, RelayErrno("the message server cannot be reached"));
    }
    l.pageOut += l.accept;
    l.accept.clear();
    l.phase = Phase::Open;
    l.deadline = RelayClock::time_point::max();
    Log(l, "opened to the message server on port " + std::to_string(target));
    Process(l);
  }

  // Acts on every whole message and control frame received.
  void Process(Link& l) {
    try {
      while (l.phase == Phase::Open || l.phase == Phase::Closing) {
        std::optional<ws::Event> event = l.reader->Next();
        if (!event) return;
        if (l.phase == Phase::Closing) {
          // After its close the relay takes nothing but the page's answer.
          if (event->kind == ws::Event::Kind::Close) {
            Log(l, "closed");
            Drain(l);
          }
          continue;
        }
        switch (event->kind) {
          case ws::Event::Kind::Message:
            if (event->type == ws::Opcode::Text)
              return Fail(l, ws::kUnsupportedData, "text messages are not relayed: the long connection is binary");
            l.tcpOut += event->payload;
            break;
          case ws::Event::Kind::Ping: l.pageOut += ws::EncodeFrame(ws::Opcode::Pong, event->payload); break;
          case ws::Event::Kind::Pong: break;
          case ws::Event::Kind::Close:
            Log(l, "closed by the page" + (event->closeCode ? " (" + std::to_string(event->closeCode) + ")" : ""));
            l.pageOut += event->closeCode ? ws::EncodeClose(event->closeCode) : ws::EncodeFrame(ws::Opcode::Close, "");
            FinishTcp(l);
            Drain(l);
            return;
        }
      }
    } catch (const ws::ProtocolError& e) {
      if (l.phase == Phase::Closing) return Drain(l);
      Fail(l, e.code(), e.what());
    }
  }

  // The page's socket is readable. `once`: read at least once whatever waits for the other side
  // (a hang-up is reported even when reading was paused, and must be seen).
  void ReadPage(Link& l, bool once) {
    char buffer[16384];
    for (;; once = false) {
      if (l.phase == Phase::Connecting) return;  // the rest waits for the upgrade
      if (!once && l.phase == Phase::Open && l.tcpOut.size() >= settings.maxPendingBytes) return;
      const ssize_t n = ::recv(l.page, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return PageGone(l, n == 0 ? "left" : RelayErrno("failed"));
      switch (l.phase) {
        case Phase::Handshake:
          l.head.append(buffer, static_cast<size_t>(n));
          Handshake(l);
          break;
        case Phase::Open:
        case Phase::Closing:
          l.reader->Append(buffer, static_cast<size_t>(n));
          Process(l);
          break;
        case Phase::Connecting:
        case Phase::Draining: break;  // dropped
      }
    }
  }

  void PageGone(Link& l, const std::string& why) {
    if (l.phase == Phase::Open || l.phase == Phase::Closing) Log(l, "the page " + why + " without a close");
    ClosePage(l);
    if (l.phase == Phase::Open) {
      FinishTcp(l);
      Drain(l);
    } else if (l.phase != Phase::Draining) {
      CloseTcp(l);  // while draining, what the page sent before its close still goes out
    }
  }

  // The message server's socket is readable (only while open).
  void ReadTcp(Link& l, bool once) {
    char buffer[kRelayChunk];
    for (; l.phase == Phase::Open && (once || l.pageOut.size() < settings.maxPendingBytes); once = false) {
      const ssize_t n = ::recv(l.tcp, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n == 0) return TcpGone(l, ws::kNormalClosure, "the message server closed the connection");
      if (n < 0) return TcpGone(l, ws::kGoingAway, RelayErrno("the connection to the message server failed"));
      l.pageOut += ws::EncodeFrame(ws::Opcode::Binary, std::string_view(buffer, static_cast<size_t>(n)));
    }
  }

  // The message server's socket is readable after the relay shut its side: drop what comes until
  // the server closes.
  void DrainTcp(Link& l) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(l.tcp, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return CloseTcp(l);
    }
  }

  // Sends what waits on both sides; shuts and closes what is finished.
  void Flush(Link& l) {
    while (l.page >= 0 && !l.pageOut.empty()) {
      const ssize_t n = ::send(l.page, l.pageOut.data(), l.pageOut.size(), MSG_NOSIGNAL);
      if (n > 0) {
        l.pageOut.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      PageGone(l, RelayErrno("failed"));
    }
    if (l.page >= 0 && l.pageOut.empty() && l.phase == Phase::Draining && !l.pageShut) {
      ::shutdown(l.page, SHUT_WR);
      l.pageShut = true;
    }
    while (l.tcp >= 0 && !l.tcpOut.empty()) {
      const ssize_t n = ::send(l.tcp, l.tcpOut.data(), l.tcpOut.size(), MSG_NOSIGNAL);
      if (n > 0) {
        l.tcpOut.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (l.phase == Phase::Open) TcpGone(l, ws::kGoingAway, RelayErrno("the connection to the message server failed"));
      else CloseTcp(l);
    }
    if (l.tcp >= 0 && l.tcpOut.empty() && l.tcpCloseWhenFlushed && !l.tcpShut) {
      ::shutdown(l.tcp, SHUT_WR);
      l.tcpShut = true;
    }
  }

  void Expire(Link& l, RelayClock::time_point now) {
    if (now < l.deadline) return;
    switch (l.phase) {
      case Phase::Handshake:
        Log(l, "sent no whole handshake in time; dropped");
        ClosePage(l);
        break;
      case Phase::Connecting: Refuse(l, 502, "the message server did not answer"); break;
      case Phase::Closing:
        Log(l, "the page did not answer the close");
        Drain(l);
        break;
      case Phase::Draining:
      case Phase::Open:
        ClosePage(l);
        CloseTcp(l);
        break;
    }
  }

  int Timeout() const {
    RelayClock::time_point next = RelayClock::time_point::max();
    for (const Link& l : links) next = std::min(next, l.deadline);
    if (acceptResumes > RelayClock::now()) next = std::min(next, acceptResumes);
    if (next == RelayClock::time_point::max()) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - RelayClock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
  }

  short PageEvents(const Link& l) const {
    short events = l.pageOut.empty() ? 0 : POLLOUT;
    if (l.phase == Phase::Connecting) return events;
    if (l.phase == Phase::Open && l.tcpOut.size() >= settings.maxPendingBytes) return events;
    return static_cast<short>(events | POLLIN);
  }
  short TcpEvents(const Link& l) const {
    if (l.phase == Phase::Connecting) return POLLOUT;
    if (l.tcpShut) return POLLIN;
    short events = l.tcpOut.empty() ? 0 : POLLOUT;
    if (l.phase == Phase::Open && l.pageOut.size() < settings.maxPendingBytes) events |= POLLIN;
    return events;
  }

  void Run() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wakeRead, POLLIN, 0});
      fds.push_back({listenFd, static_cast<short>(RelayClock::now() < acceptResumes ? 0 : POLLIN), 0});
      for (Link& l : links) {
        l.pageSlot = l.tcpSlot = -1;
        if (l.page >= 0) {
          l.pageSlot = static_cast<int>(fds.size());
          fds.push_back({l.page, PageEvents(l), 0});
        }
        if (l.tcp >= 0) {
          l.tcpSlot = static_cast<int>(fds.size());
          fds.push_back({l.tcp, TcpEvents(l), 0});
        }
      }
      if (::poll(fds.data(), fds.size(), Timeout()) < 0) {
        if (errno == EINTR) continue;
        engine::Log::Error(RelayErrno("relay: poll"));
        break;
      }
      if (fds[0].revents != 0) break;
      if (fds[1].revents & POLLIN) Accept();
      for (Link& l : links) {
        // A slot stays valid for this round even when its socket was closed in it: check first.
        if (l.tcpSlot >= 0 && l.tcp >= 0 && fds[l.tcpSlot].revents != 0) {
          const short events = fds[l.tcpSlot].revents;
          if (l.tcpShut) DrainTcp(l);
          else if (l.phase == Phase::Connecting) Connected(l);
          else if (l.phase == Phase::Open && (events & (POLLIN | POLLHUP | POLLERR)))
            ReadTcp(l, (events & (POLLHUP | POLLERR)) != 0);
        }
        if (l.pageSlot >= 0 && l.page >= 0 && (fds[l.pageSlot].revents & (POLLIN | POLLHUP | POLLERR))) {
          const short events = fds[l.pageSlot].revents;
          if (l.phase == Phase::Connecting) {
            // The page left while the message server was being reached.
            if (events & (POLLHUP | POLLERR)) PageGone(l, "left");
          } else {
            ReadPage(l, (events & (POLLHUP | POLLERR)) != 0);
          }
        }
      }
      const auto now = RelayClock::now();
      for (Link& l : links) Expire(l, now);
      active = static_cast<int>(std::count_if(links.begin(), links.end(), [](const Link& l) {
        return Relaying(l) && l.page >= 0;
      }));
      for (Link& l : links) Flush(l);
      const size_t before = links.size();
      links.remove_if([](const Link& l) { return l.page < 0 && l.tcp < 0; });
      if (links.size() < before) acceptResumes = RelayClock::time_point::min();
    }
    // Stopping: a last close to every open page, sent if the socket takes it at once.
    for (Link& l : links) {
      if (l.page >= 0 && l.phase == Phase::Open) {
        l.pageOut += ws::EncodeClose(ws::kGoingAway, "the server is stopping");
        l.tcpCloseWhenFlushed = true;
        Drain(l);
        Flush(l);
      }
      ClosePage(l);
      CloseTcp(l);
    }
    links.clear();
    active = 0;
  }
};

WebSocketRelay::WebSocketRelay(Settings settings, int targetPort) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  impl_->target = targetPort;
}

WebSocketRelay::~WebSocketRelay() { Stop(); }

void WebSocketRelay::Start(int port) {
  if (impl_->running) throw std::runtime_error("the WebSocket relay already runs");
  try {
    impl_->Bind(port);
  } catch (...) {
    impl_->CloseFds();
    throw;
  }
  impl_->running = true;
  impl_->thread = std::thread([this] { impl_->Run(); });
}

void WebSocketRelay::Stop() {
  if (!impl_->thread.joinable()) return;
  const char wake = 1;
  while (::write(impl_->wakeWrite, &wake, 1) < 0 && errno == EINTR) {
  }
  impl_->thread.join();
  impl_->CloseFds();
  impl_->running = false;
}

void WebSocketRelay::SetOrigins(std::vector<std::string> origins) {
  const std::lock_guard<std::mutex> lock(impl_->originsLock);
  impl_->settings.origins = std::move(origins);
}

bool WebSocketRelay::running() const { return impl_->running; }
int WebSocketRelay::port() const { return impl_->boundPort; }
int WebSocketRelay::connections() const { return impl_->active; }

}  // namespace vantaro::app
