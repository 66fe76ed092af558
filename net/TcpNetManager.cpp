#include "net/TcpNetManager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "net/FrameCodec.h"

namespace vantaro {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

struct ConnectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Seconds on the engine's clock (a manual one in tests), else on the real one.
double TcpClockNow() {
  if (engine::Engine* current = engine::Engine::Current()) return current->clock().Now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The host look-up of one attempt. Its thread holds only this, never the manager, so an attempt
// abandoned by Close (or by the manager's end) finishes on its own and nobody waits for it.
struct TcpNetManager::Resolution {
  std::mutex mutex;
  bool done = false;
  std::vector<ResolvedAddress> addresses;
  std::string error;
};

// One socket; its descriptor closes when the last holder (the manager or a worker) lets go, so a
// worker never reads a descriptor number that was closed and reused under it.
struct TcpNetManager::Socket {
  int fd = -1;
  std::atomic<bool> connected{false};

  explicit Socket(int f) : fd(f) {}
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Ends every blocking call on the socket at once (in any thread) without closing the descriptor.
  bool Shutdown() {
    connected = false;
    return ::shutdown(fd, SHUT_RDWR) == 0 || errno == ENOTCONN;
  }
};

// A stop request that wakes a worker wherever it waits: its sleeps and waits poll this descriptor.
class TcpNetManager::StopSignal {
 public:
  StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("eventfd: " + ErrnoText(errno));
  }
  ~StopSignal() { ::close(fd_); }
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Request() {
    stopped_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
  }
  bool requested() const { return stopped_; }
  int fd() const { return fd_; }

  // Sleeps up to `ms`; true when stopped meanwhile.
  bool Sleep(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    while (!stopped_) {
      const int r = ::poll(&p, 1, ms);
      if (r >= 0 || errno != EINTR) break;
    }
    return stopped_;
  }

 private:
  int fd_;
  std::atomic<bool> stopped_{false};
};

TcpNetManager::Settings& TcpNetManager::settings() {
  static Settings s;
  return s;
}

TcpNetManager::TcpNetManager() : heartBeatMsg("@") {}

TcpNetManager::~TcpNetManager() {
  // The engine destroys components through OnDestroy first; this only makes sure no thread
  // outlives the object.
  StopBackground();
  Close();
}

void TcpNetManager::InitActions(MessageCallback _on_recv_msg, ConnectCallback _on_connect,
                                FailCallback _on_reconnect_fail) {
  on_recv_msg = std::move(_on_recv_msg);
  on_connect = std::move(_on_connect);
  on_reconnect_fail = std::move(_on_reconnect_fail);
}

std::shared_ptr<TcpNetManager::Socket> TcpNetManager::CurrentSocket() const {
  std::lock_guard lock(clientMutex);
  return client;
}

bool TcpNetManager::IsConnected() const {
  auto sock = CurrentSocket();
  return sock && sock->connected;
}

std::vector<TcpNetManager::ResolvedAddress> TcpNetManager::SystemResolve(const std::string& host, int32_t port,
                                                                        bool ipv6) {
  addrinfo hints{};
  hints.ai_family = ipv6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  // An IPv6 socket reaches IPv4 servers through mapped addresses.
  hints.ai_flags = ipv6 ? AI_V4MAPPED : 0;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0 || !found) {
    throw std::runtime_error("cannot resolve '" + host + "': " + (rc != 0 ? ::gai_strerror(rc) : "no address"));
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  std::vector<ResolvedAddress> out;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    out.push_back({a->ai_family, std::string(reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen)});
  }
  return out;
}

void TcpNetManager::Connection() {
  Close();
  try {
    if (port <= 0 || port > 65535) throw ConnectError("invalid port " + std::to_string(port));
    const GameLaunch* launch = GameLaunch::Existing();
    const bool v6 = launch && launch->isIpv6;
    linkSettings = settings();
    auto pending = std::make_shared<Resolution>();
    auto resolve = linkSettings.resolver;
    if (!resolve) resolve = &TcpNetManager::SystemResolve;
    std::thread([pending, resolve, host = ip, service = port, v6] {
      std::vector<ResolvedAddress> found;
      std::string error;
      try {
        found = resolve(host, service, v6);
        if (found.empty()) error = "cannot resolve '" + host + "': no address";
      } catch (const std::exception& e) {
        error = e.what();
      } catch (...) {
        error = "cannot resolve '" + host + "'";
      }
      std::lock_guard lock(pending->mutex);
      pending->addresses = std::move(found);
      pending->error = std::move(error);
      pending->done = true;
    }).detach();
    resolution = std::move(pending);
    resolvedV6 = v6;
  } catch (const std::exception& e) {
    OnDisconnected(std::string("1") + e.what(), true);
  }
}

void TcpNetManager::ConnectResolved() {
  std::shared_ptr<Resolution> pending = resolution;
  if (!pending) return;
  std::vector<ResolvedAddress> addresses;
  std::string error;
  {
    std::lock_guard lock(pending->mutex);
    if (!pending->done) return;
    addresses = std::move(pending->addresses);
    error = std::move(pending->error);
  }
  resolution.reset();
  try {
    if (!error.empty()) throw ConnectError(error);
    const ResolvedAddress& address = addresses.front();
    const bool v6 = resolvedV6;
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) throw ConnectError("socket: " + ErrnoText(errno));
    auto sock = std::make_shared<Socket>(fd);
    if (v6) {
      const int off = 0;
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    const int ms = linkSettings.socketTimeoutMs;
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
      throw ConnectError("setsockopt: " + ErrnoText(errno));
    }
    {
      std::lock_guard lock(clientMutex);
      client = sock;
    }
    // A refused or unreachable attempt is an outcome of the attempt, seen by the pump like any
    // other completion; only starting it can fail here.
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.data());
    if (::connect(fd, target, static_cast<socklen_t>(address.bytes.size())) != 0 && errno != EINPROGRESS &&
        errno != ECONNREFUSED && errno != ENETUNREACH && errno != EHOSTUNREACH && errno != ETIMEDOUT) {
      throw ConnectError("connect: " + ErrnoText(errno));
    }
  } catch (const std::exception& e) {
    OnDisconnected(std::string("1") + e.what(), true);
  }
}

void TcpNetManager::CheckLinkProved() {
  if (!reConnecting || linkUpAt < 0 || !IsConnected()) return;
  if (!frameArrived && TcpClockNow() - linkUpAt < linkSettings.stableLinkMs / 1000.0) return;
  reConnecting = false;
  reConnectTimes = 0;
}

void TcpNetManager::Pump() {
  // Every call into a script may destroy this manager: `self` tells, and nothing of this object
  // is touched once it reads null.
  const engine::Ref<TcpNetManager> self(this);
  // The completion of a pending attempt: the socket became writable (connected or failed).
  if (auto sock = CurrentSocket(); sock && !sock->connected && !onConnect) {
    pollfd p{sock->fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0 && p.revents != 0) onConnect = true;
  }
  // Before a failure of this frame is handled: a link that proved itself ended its sequence.
  CheckLinkProved();

  std::deque<ReceivedBatch> batches;
  {
    std::lock_guard lock(recMutex);
    batches.swap(recMsgs);
    recCount = 0;
  }
  std::string msg;
  for (const ReceivedBatch& batch : batches) {
    size_t begin = 0;
    for (const size_t end : batch.ends) {
      msg.assign(batch.bytes, begin, end - begin);
      begin = end;
      // A copy: the callback may replace the manager's callbacks or destroy the manager.
      if (MessageCallback deliver = on_recv_msg) deliver(msg);
      if (!self) return;
    }
  }
  if (threadexception) {
    std::string text;
    {
      std::lock_guard lock(failureMutex);
      text = exception;
    }
    OnDisconnected(text, true);
    if (!self) return;
  }
  if (onConnect.exchange(false)) {
    OnConnect();
    if (!self) return;
  }
  ConnectResolved();
  if (!self) return;
  if (reconnectDue && TcpClockNow() >= reconnectAt) {
    reconnectDue = false;
    Connection();
  }
}

void TcpNetManager::Update() { Pump(); }

void TcpNetManager::OnConnect() {
  const engine::Ref<TcpNetManager> self(this);
  auto sock = CurrentSocket();
  bool connected = false;
  if (sock) {
    int error = 0;
    socklen_t len = sizeof error;
    sockaddr_storage peer{};
    socklen_t peerLen = sizeof peer;
    connected = ::getsockopt(sock->fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 &&
                ::getpeername(sock->fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
  }
  if (!connected) {
    OnDisconnected("2连接服务器失败", true);
    if (!self) return;  // given up, and the fail callback destroyed the manager
    if (ConnectCallback report = on_connect) report(false, reConnecting);
    return;
  }
  // Blocking from here on, bounded by the send and receive time-outs.
  ::fcntl(sock->fd, F_SETFL, ::fcntl(sock->fd, F_GETFL) & ~O_NONBLOCK);
  sock->connected = true;
  linkUpAt = TcpClockNow();
  frameArrived = false;
  if (ConnectCallback report = on_connect) report(true, reConnecting);
  if (!self || CurrentSocket() != sock) return;  // the callback destroyed the manager or closed the link
  // A reconnection sequence ends when this connection proves itself (CheckLinkProved).
  applicationQuit = false;
  engine::Log::Info("连接服务器成功");
  heartBeatSendTimes = 0;
  workerStop = std::make_shared<StopSignal>();
  sHeartbeatThread = std::thread(&TcpNetManager::Heartbeat, this, sock, workerStop);
  sRecThread = std::thread(&TcpNetManager::Recieve, this, sock, workerStop);
}

std::string TcpNetManager::WriteFrame(const std::shared_ptr<Socket>& sock, std::string_view msg) {
  if (msg.size() > static_cast<size_t>(INT32_MAX)) return "message too long";
  const std::string frame = frames::Encode(msg);

  std::lock_guard lock(sendMutex);
  size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t w = ::send(sock->fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      sock->connected = false;
      return error == EAGAIN || error == EWOULDBLOCK ? "send timed out" : ErrnoText(error);
    }
    sent += static_cast<size_t>(w);
  }
  return {};
}

bool TcpNetManager::SendMessage(const std::string& msg) {
  auto sock = CurrentSocket();
  if (!sock || !sock->connected) {
    engine::Log::Error("client.connected----->>false");
    return false;
  }
  if (std::string error = WriteFrame(sock, msg); !error.empty()) {
    engine::Log::Error("sendmessagefail----->>" + error);
    return false;
  }
  return true;
}

void TcpNetManager::Fail(const StopSignal& stop, std::string text) {
  std::lock_guard lock(failureMutex);
  if (stop.requested() || threadexception) return;
  exception = std::move(text);
  threadexception = true;
}

void TcpNetManager::Heartbeat(std::shared_ptr<Socket> sock, std::shared_ptr<StopSignal> stop) {
  try {
    while (!applicationQuit && !stop->requested()) {
      const bool linked = CurrentSocket() == sock && sock->connected;
      const std::string error = linked ? WriteFrame(sock, heartBeatMsg) : "client.connected----->>false";
      if (!error.empty()) {
        if (stop->requested()) return;
        engine::Log::Error(linked ? "sendmessagefail----->>" + error : error);
        Fail(*stop, "3心跳发送失败，断开连接！");
        return;
      }
      if (++heartBeatSendTimes >= 4) {
        Fail(*stop, "4心跳，断开连接！");
        return;
      }
      if (stop->Sleep(linkSettings.heartbeatPeriodMs)) return;
    }
  } catch (const std::exception& e) {
    Fail(*stop, std::string("5") + e.what());
  }
}

void TcpNetManager::Recieve(std::shared_ptr<Socket> sock, std::shared_ptr<StopSignal> stop) {
  // Waits until at least one byte is readable; false when stopped. Reads issued after it return
  // at once. The end of the stream or a socket error is an error.
  auto waitReadable = [&](size_t& available) -> bool {
    for (;;) {
      if (stop->requested()) return false;
      int count = 0;
      if (::ioctl(sock->fd, FIONREAD, &count) != 0) throw std::runtime_error(ErrnoText(errno));
      if (count > 0) {
        available = static_cast<size_t>(count);
        return true;
      }
      pollfd p[2] = {{stop->fd(), POLLIN, 0}, {sock->fd, POLLIN, 0}};
      const int r = ::poll(p, 2, linkSettings.receivePollMs);
      if (r < 0 && errno != EINTR) throw std::runtime_error(ErrnoText(errno));
      if (stop->requested()) return false;
      if (r > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (::ioctl(sock->fd, FIONREAD, &count) == 0 && count > 0) continue;
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(sock->fd, SOL_SOCKET, SO_ERROR, &error, &len);
        throw std::runtime_error(error != 0 ? ErrnoText(error) : "connection closed by the server");
      }
    }
  };
  // Each read takes what is already there (so it completes at once, and a frame larger than the
  // socket buffer still arrives), straight into the decoder's buffer; the messages of a read are
  // queued for the main thread together, under one lock.
  frames::Decoder decoder(linkSettings.maxFrameBytes);
  ReceivedBatch ready;
  auto queueReady = [&] {
    if (ready.ends.empty()) return;
    std::lock_guard lock(recMutex);
    recCount += ready.ends.size();
    recMsgs.push_back(std::move(ready));
    ready = {};
  };
  auto take = [&](std::string_view body) {
    frameArrived = true;
    if (body.empty()) return;
    if (body == heartBeatMsg) {
      heartBeatSendTimes = 0;
    } else {
      ready.bytes.append(body);
      ready.ends.push_back(ready.bytes.size());
    }
  };
  try {
    while (!applicationQuit && !stop->requested() && sock->connected && CurrentSocket() == sock) {
      size_t available = 0;
      if (!waitReadable(available)) return;
      char* into = decoder.Reserve(available);
      const ssize_t r = ::recv(sock->fd, into, available, 0);
      decoder.Commit(static_cast<size_t>(std::max<ssize_t>(r, 0)));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(ErrnoText(errno));
      }
      if (r == 0) throw std::runtime_error("connection closed by the server");
      try {
        decoder.ForEach(take);
      } catch (const frames::FrameError&) {
        queueReady();  // the messages before a broken length still arrive
        throw;
      }
      queueReady();
    }
  } catch (const std::exception& e) {
    Fail(*stop, std::string("6") + e.what());
  }
}

void TcpNetManager::OnDisconnected(const std::string& msg, bool reconnect) {
  engine::Log::Error("OnDisconnected>>>" + msg + "  " + (reconnect ? "True" : "False"));
  Close();
  if (reconnect) ReConnectStep(true);
}

void TcpNetManager::ReConnect() { ReConnectStep(false); }

void TcpNetManager::ReConnectStep(bool pause) {
  reConnecting = true;
  ++reConnectTimes;
  if (reConnectTimes <= 3) {
    engine::Log::Info("重连," + std::to_string(reConnectTimes));
    if (!pause) {
      Connection();
      return;
    }
    // The pump starts the attempt once the pause is over.
    reconnectDue = true;
    reconnectAt = TcpClockNow() + std::max(settings().reconnectPauseMs, 0) / 1000.0;
    return;
  }
  reConnecting = false;
  reConnectTimes = 0;
  engine::Log::Error("超出最大重连次数，处理断线！");
  // Last: the callback may destroy the manager.
  if (FailCallback report = on_reconnect_fail) report();
}

void TcpNetManager::StopWorkers() {
  if (workerStop) workerStop->Request();
  if (sRecThread.joinable()) sRecThread.join();
  if (sHeartbeatThread.joinable()) sHeartbeatThread.join();
  workerStop.reset();
}

void TcpNetManager::Close() {
  std::shared_ptr<Socket> sock;
  {
    std::lock_guard lock(clientMutex);
    sock = std::move(client);
    client.reset();
  }
  if (sock) sock->Shutdown();
  StopWorkers();
  // After the workers are gone, so no failure of the closed link can arrive late.
  {
    std::lock_guard lock(failureMutex);
    threadexception = false;
    exception.clear();
  }
  onConnect = false;  // an abandoned attempt's completion must not act on a newer one
  resolution.reset();  // a look-up still running ends on its own; its answer goes nowhere
  reconnectDue = false;
  linkUpAt = -1.0;
  frameArrived = false;
}

void TcpNetManager::BackGround(std::shared_ptr<StopSignal> stop) {
  if (stop->Sleep(backgroundSettings.backgroundCloseMs)) return;
  std::shared_ptr<Socket> sock;
  {
    std::lock_guard lock(clientMutex);
    sock = std::move(client);
    client.reset();
  }
  // The workers notice the dropped socket themselves; the pump handles their failure on resume.
  if (sock && !sock->Shutdown()) Fail(*stop, "7" + ErrnoText(errno));
}

void TcpNetManager::StopBackground() {
  if (backgroundStop) backgroundStop->Request();
  if (sBackgroundThread.joinable()) sBackgroundThread.join();
  backgroundStop.reset();
}

void TcpNetManager::SwitchBackground(bool isPause) {
  StopBackground();
  if (!isPause) return;
  backgroundSettings = settings();
  backgroundStop = std::make_shared<StopSignal>();
  sBackgroundThread = std::thread(&TcpNetManager::BackGround, this, backgroundStop);
}

void TcpNetManager::OnApplicationPause(bool paused) { SwitchBackground(paused); }

void TcpNetManager::OnApplicationQuit() {
  applicationQuit = true;
  Close();
}

void TcpNetManager::OnDestroy() {
  StopBackground();
  Close();
}

}  // namespace vantaro
