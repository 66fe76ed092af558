/*
 * Carries one connection attempt from host name to a working TCP link on POSIX sockets. TcpLookup
 * produces addresses that the caller collects with Take; Connect starts on one of them,
 * ConnectCompleted is polled, and FinishConnect must succeed before Write and Read are used.
 * TcpStopSignal wraps an eventfd that Read polls beside the socket, so a stop request interrupts a
 * waiting worker. Look-up and write failures come back as text, while failing to start an attempt
 * and read errors throw.
 */
#include "net/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "net/FrameCodec.h"

namespace vantaro {
namespace {

std::string SocketErrorText(int error) { return std::strerror(error); }

// The socket address of a numeric host for the family a socket asks for; none when `host` is
// no plain literal of a usable family (names, scoped IPv6 addresses, IPv6 for an IPv4 socket).
std::optional<TcpAddress> AddressLiteral(const std::string& host, int32_t port, bool ipv6) {
  const auto netPort = htons(static_cast<uint16_t>(port));
  in_addr v4{};
  in6_addr v6{};
  const bool isV4 = ::inet_pton(AF_INET, host.c_str(), &v4) == 1;
  if (!isV4 && !(ipv6 && ::inet_pton(AF_INET6, host.c_str(), &v6) == 1)) return std::nullopt;
  if (!ipv6) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = netPort;
    a.sin_addr = v4;
    return TcpAddress{AF_INET, std::string(reinterpret_cast<const char*>(&a), sizeof a)};
  }
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = netPort;
  // An IPv6 socket takes an IPv4 target in mapped form: ten zero bytes, two of 0xff, then the four
  // IPv4 bytes at 12 to 15.
  if (isV4) {
    a.sin6_addr.s6_addr[10] = 0xff;
    a.sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&a.sin6_addr.s6_addr[12], &v4, 4);
  } else {
    a.sin6_addr = v6;
  }
  return TcpAddress{AF_INET6, std::string(reinterpret_cast<const char*>(&a), sizeof a)};
}

}  // namespace

TcpStopSignal::TcpStopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::runtime_error("eventfd: " + SocketErrorText(errno));
}

TcpStopSignal::~TcpStopSignal() { ::close(fd_); }

// The flag is set before the write, so a worker woken by the descriptor already sees the stop. The
// eventfd is never read, so it stays readable and wakes every worker sharing the signal, including
// one that starts waiting later.
void TcpStopSignal::Request() {
  stopped_ = true;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

bool TcpStopSignal::Sleep(int ms) const {
  pollfd p{fd_, POLLIN, 0};
  while (!stopped_) {
    const int r = ::poll(&p, 1, ms);
    if (r >= 0 || errno != EINTR) break;
  }
  return stopped_;
}

std::vector<TcpAddress> TcpLookup::SystemResolve(const std::string& host, int32_t port, bool ipv6) {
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
  // Owns the list from here on, so it is freed even if copying an address throws.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  std::vector<TcpAddress> out;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    out.push_back({a->ai_family, std::string(reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen)});
  }
  return out;
}

std::shared_ptr<TcpLookup> TcpLookup::Start(std::string host, int32_t port, bool ipv6, Resolver resolve) {
  auto lookup = std::make_shared<TcpLookup>();
  if (!resolve) {
    // An address literal needs no name service, and so no thread: it is what the system's
    // look-up would give for it (an IPv4 one as a mapped address on an IPv6 socket).
    if (std::optional<TcpAddress> literal = AddressLiteral(host, port, ipv6)) {
      lookup->addresses_.push_back(std::move(*literal));
      lookup->done_ = true;
      return lookup;
    }
    resolve = &TcpLookup::SystemResolve;
  }
  // The thread holds its own reference to the look-up, so a caller may drop the attempt while the
  // resolver still blocks. Exceptions become error text because one escaping a thread would end
  // the process.
  std::thread([lookup, resolve = std::move(resolve), host = std::move(host), port, ipv6] {
    std::vector<TcpAddress> found;
    std::string error;
    try {
      found = resolve(host, port, ipv6);
      if (found.empty()) error = "cannot resolve '" + host + "': no address";
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "cannot resolve '" + host + "'";
    }
    // Taken only after the resolver has returned, so Take never waits for a slow name service.
    std::lock_guard lock(lookup->mutex_);
    lookup->addresses_ = std::move(found);
    lookup->error_ = std::move(error);
    lookup->done_ = true;
  }).detach();
  return lookup;
}

// Moves the results out, so only the first call that returns true delivers them. An empty error
// means the look-up succeeded.
bool TcpLookup::Take(std::vector<TcpAddress>& addresses, std::string& error) {
  std::lock_guard lock(mutex_);
  if (!done_) return false;
  addresses = std::move(addresses_);
  error = std::move(error_);
  return true;
}

bool TcpSocket::OverWebSocket() { return false; }

std::shared_ptr<TcpSocket> TcpSocket::Connect(const TcpAddress& address, bool ipv6, int timeoutMs) {
  const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) throw std::runtime_error("socket: " + SocketErrorText(errno));
  // Owns the descriptor from here on, so the throws below close it.
  std::shared_ptr<TcpSocket> sock(new TcpSocket(fd));
  // Lets the IPv6 socket reach IPv4 servers through mapped addresses.
  if (ipv6) {
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  // Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
    throw std::runtime_error("setsockopt: " + SocketErrorText(errno));
  }
  const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.data());
  // These errors count as a finished attempt rather than a failure to start; FinishConnect then
  // reports that there is no link.
  if (::connect(fd, target, static_cast<socklen_t>(address.bytes.size())) != 0 && errno != EINPROGRESS &&
      errno != ECONNREFUSED && errno != ENETUNREACH && errno != EHOSTUNREACH && errno != ETIMEDOUT) {
    throw std::runtime_error("connect: " + SocketErrorText(errno));
  }
  return sock;
}

TcpSocket::~TcpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool TcpSocket::ConnectCompleted() const {
  pollfd p{fd_, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && p.revents != 0;
}

// connect may already have returned the error, leaving SO_ERROR at 0, so a peer name is required
// too. Blocking mode is restored only on success, which makes the send time-out effective.
bool TcpSocket::FinishConnect() {
  int error = 0;
  socklen_t len = sizeof error;
  sockaddr_storage peer{};
  socklen_t peerLen = sizeof peer;
  const bool linked = ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 &&
                      ::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
  if (!linked) return false;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  connected_ = true;
  return true;
}

std::string TcpSocket::Write(std::string_view bytes) {
  std::lock_guard lock(writeMutex_);
  size_t sent = 0;
  // send may take only part: if 6 of 10 bytes go out, the next call starts at byte 6 with 4 left.
  while (sent < bytes.size()) {
    const ssize_t w = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // Part of a frame may already be sent, so the stream cannot be continued after an error.
      connected_ = false;
      return error == EAGAIN || error == EWOULDBLOCK ? "send timed out" : SocketErrorText(error);
    }
    sent += static_cast<size_t>(w);
  }
  return {};
}

bool TcpSocket::TryRead(frames::Decoder& decoder) {
  for (;;) {
    char* into = decoder.Reserve(kReadBytes);
    const ssize_t r = ::recv(fd_, into, kReadBytes, MSG_DONTWAIT);
    // Saved at once, since Commit could overwrite errno. Commit also runs after a failed read,
    // with 0 bytes, to close the Reserve.
    const int error = errno;
    decoder.Commit(r > 0 ? static_cast<size_t>(r) : 0);
    if (r > 0) return true;
    if (r == 0) throw std::runtime_error("connection closed by the server");
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) return false;
    throw std::runtime_error(SocketErrorText(error));
  }
}

bool TcpSocket::Read(frames::Decoder& decoder, const TcpStopSignal& stop, int pollMs) {
  for (;;) {
    if (stop.requested()) return false;
    if (TryRead(decoder)) return true;
    // Either descriptor ends the wait early; a time-out just loops to check the stop flag and read
    // again.
    pollfd p[2] = {{stop.fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(p, 2, pollMs) < 0 && errno != EINTR) throw std::runtime_error(SocketErrorText(errno));
    // Readable, hung up or failed: the next read tells which.
  }
}

// A socket that is not connected counts as shut down. The descriptor stays open until the
// destructor, so other holders keep a valid number.
bool TcpSocket::Shutdown() {
  connected_ = false;
  return ::shutdown(fd_, SHUT_RDWR) == 0 || errno == ENOTCONN;
}

}  // namespace vantaro
