// The long connection against a hostile message server: it drops links at random (gracefully or
// by reset), delays, and sends bursts. Every message of a link must arrive once and in order (a
// reset link may lose its tail, never the middle), and no thread may be left behind.
// VANTARO_SOAK_SECONDS sets the length (a few seconds by default; the soak-labelled CTest entry
// runs a minute). Run it under ThreadSanitizer with -DCMAKE_CXX_FLAGS=-fsanitize=thread.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/TcpNetManager.h"
#include "tests/net/TcpPeer.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

int ThreadCount() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

double SoakSeconds() {
  const char* v = std::getenv("VANTARO_SOAK_SECONDS");
  const double s = v ? std::atof(v) : 0;
  return s > 0 ? s : 3;
}

// Per link: how many messages the server sent and whether it ended by reset.
struct LinkLog {
  int sent = 0;
  bool reset = false;
};

class ChaosServer {
 public:
  explicit ChaosServer(double seconds) : listen_(tcptest::Listen()), port_(tcptest::PortOf(listen_)) {
    thread_ = std::thread([this, seconds] { Run(seconds); });
  }
  ~ChaosServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  uint16_t port() const { return port_; }
  bool finished() const { return finished_; }
  std::map<int, LinkLog> links() {
    std::lock_guard lock(mutex_);
    return links_;
  }

 private:
  void Run(double seconds) {
    std::mt19937 rng(12345);
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    int link = 0;
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++link;
      Serve(c, link, rng, end);
    }
    finished_ = true;
  }

  void Serve(int c, int link, std::mt19937& rng, std::chrono::steady_clock::time_point end) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int lifetimeMs = 50 + percent(rng) * 5;
    const auto until = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs));
    std::string in;
    int seq = 0;
    bool ok = true;
    while (ok && !stop_ && std::chrono::steady_clock::now() < until) {
      // Echo heartbeats.
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, percent(rng) < 20 ? 15 : 1) > 0) {
        char buf[4096];
        const ssize_t r = ::recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        in.append(buf, static_cast<size_t>(r));
        while (in.size() >= 4) {
          int32_t n;
          std::memcpy(&n, in.data(), 4);
          if (in.size() < 4 + static_cast<size_t>(n)) break;
          if (in.compare(4, static_cast<size_t>(n), "@") == 0) ok = SendAll(c, tcptest::Frame("@"));
          in.erase(0, 4 + static_cast<size_t>(n));
        }
      }
      // A burst of messages, each numbered within its link, padded to a random size.
      const int burst = percent(rng) < 10 ? 50 : percent(rng) % 4;
      std::string out;
      for (int i = 0; i < burst; ++i) {
        std::string body = std::to_string(link) + ":" + std::to_string(seq + i) + ":";
        body.append(static_cast<size_t>(percent(rng) * 20), 'x');
        out += tcptest::Frame(body);
      }
      if (!out.empty() && (ok = SendAll(c, out))) seq += burst;
    }
    // A link the client ended first may have lost what was in flight, like a reset one.
    const bool reset = !ok || percent(rng) < 30;
    if (reset) {
      linger l{1, 0};
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else {
      ::shutdown(c, SHUT_WR);  // everything sent still arrives
      char buf[256];
      pollfd p{c, POLLIN, 0};
      while (::poll(&p, 1, 2000) > 0 && ::recv(c, buf, sizeof buf, 0) > 0) {
      }
    }
    ::close(c);
    std::lock_guard lock(mutex_);
    links_[link] = {seq, reset};
  }

  static bool SendAll(int c, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t w = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (w <= 0) return false;
      sent += static_cast<size_t>(w);
    }
    return true;
  }

  int listen_;
  uint16_t port_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::map<int, LinkLog> links_;
  std::thread thread_;
};

TEST(TcpSoak, RandomDropsDelaysAndBurstsLoseNothingOfALink) {
  std::thread([] {}).join();  // a sanitizer's runtime starts its own thread with the first one
  const int threadsBefore = ThreadCount();
  std::map<int, std::vector<int>> got;  // link -> sequence numbers in arrival order
  {
    testsupport::Harness h;
    const TcpNetManager::Settings saved = TcpNetManager::settings();
    TcpNetManager::settings().heartbeatPeriodMs = 200;
    ChaosServer server(SoakSeconds());
    TcpNetManager* tcp = TcpNetManager::Instance();
    bool gaveUp = false;
    tcp->InitActions(
        [&](const std::string& m) {
          const auto colon = m.find(':');
          got[std::stoi(m.substr(0, colon))].push_back(std::stoi(m.substr(colon + 1)));
        },
        nullptr, [&] { gaveUp = true; });
    tcp->ip = "127.0.0.1";
    tcp->port = server.port();
    tcp->Connection();
    while (!server.finished()) {
      h.Step();
      if (gaveUp) {  // as a script would: try again later
        gaveUp = false;
        tcp->Connection();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Let the last link's messages drain.
    for (int i = 0; i < 200; ++i) {
      h.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tcp->Close();
    const auto links = server.links();
    ASSERT_GT(links.size(), 3u);
    int delivered = 0;
    for (const auto& [link, log] : links) {
      const std::vector<int>& seqs = got[link];
      for (size_t i = 0; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], static_cast<int>(i)) << "link " << link;
      if (!log.reset) {
        EXPECT_EQ(static_cast<int>(seqs.size()), log.sent) << "link " << link << " ended gracefully";
      }
      EXPECT_LE(static_cast<int>(seqs.size()), log.sent);
      delivered += static_cast<int>(seqs.size());
    }
    EXPECT_GT(delivered, 0);
    TcpNetManager::settings() = saved;
  }
  EXPECT_EQ(ThreadCount(), threadsBefore) << "every worker and timer thread ended";
}

}  // namespace
}  // namespace vantaro
