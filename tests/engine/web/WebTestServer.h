#pragma once
// Local servers for the web tests: a cpp-httplib server on a free loopback port, gates that hold a
// handler until the test opens them, and a one-shot raw server for status lines httplib cannot
// produce. Everything runs on 127.0.0.1 and is stopped by the destructors.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/WebRequest.h"

namespace webtest {

// Holds handlers until opened. Shared with the handlers that wait on it, so it outlives them.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // How many handlers have reached the gate.
  int waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

class TestServer {
 public:
  TestServer() : server_(std::make_unique<httplib::Server>()) { Configure(); }
  // An HTTPS server with the given certificate and key files.
  TestServer(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    Configure();
  }
  ~TestServer() { Stop(); }

  httplib::Server& http() { return *server_; }

  // A gate opened at the latest when the server stops (so no handler keeps the server alive).
  std::shared_ptr<Gate> MakeGate() {
    gates_.push_back(std::make_shared<Gate>());
    return gates_.back();
  }

  // Binds to a free port and serves on a thread; routes must be added before.
  void Start(const char* scheme = "http") {
    port_ = server_->bind_to_any_port("127.0.0.1");
    // httplib listens with a backlog of 5: in a burst, connections beyond it have their SYNs
    // dropped and wait out TCP's retransmits (1 s, 3 s, 7 s...), under load long enough to reach
    // the client's time-out. Listening again only raises the backlog.
    if (port_ > 0 && listenFd_ >= 0) ::listen(listenFd_, SOMAXCONN);
    base_ = std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens, so requests queue; wait only so that stop() finds it running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    for (auto& gate : gates_) gate->Open();
    if (thread_.joinable()) {
      // Kept-alive connections hold server threads, which stop() waits for.
      engine::WebRequests::CloseIdleConnections();
      server_->stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return base_ + path; }

 private:
  // A kept-alive connection holds a server thread, so serve as many connections as the client
  // may open at once.
  void Configure() {
    server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server_->set_keep_alive_timeout(2);
    server_->set_tcp_nodelay(true);
    server_->set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listenFd_ = sock;
    });
  }
  static constexpr size_t kThreads = 72;

  std::unique_ptr<httplib::Server> server_;
  std::vector<std::shared_ptr<Gate>> gates_;
  std::thread thread_;
  int port_ = 0;
  int listenFd_ = -1;
  std::string base_;
};

// A loopback socket bound to a free port and listening, as a raw peer.
inline int ListenOnFreePort(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A port on which nothing listens: bound once, then closed.
inline int ClosedPort() {
  int port = 0;
  int fd = ListenOnFreePort(port);
  if (fd >= 0) ::close(fd);
  return port;
}

// Answers one connection with a fixed raw response, after reading the request head.
class RawServer {
 public:
  explicit RawServer(std::string response) {
    fd_ = ListenOnFreePort(port_);
    thread_ = std::thread([this, response = std::move(response)] {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        head.append(buffer, size_t(got));
      }
      ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
      ::shutdown(client, SHUT_RDWR);
      ::close(client);
    });
  }
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);  // wakes accept when no request came
    thread_.join();
    ::close(fd_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace webtest
