// Messages per second from a loopback message server delivered to the script callback through the
// long connection's workers and its per-frame pump, next to a plain blocking socket reader in the
// same run reading the same frames from the same server (one frame: length read, then body read).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "net/TcpNetManager.h"
#include "tests/net/TcpPeer.h"

namespace {

constexpr int kMessages = 100000;
constexpr size_t kBodyBytes = 64;

std::vector<double> g_ours;
std::vector<double> g_plain;

using Clock = std::chrono::steady_clock;

// Accepts one connection and writes kMessages frames to it as fast as the reader takes them.
class Burst {
 public:
  Burst() : listen_(tcptest::Listen()), port_(tcptest::PortOf(listen_)) {
    thread_ = std::thread([this] {
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::string chunk;
      const std::string frame = tcptest::Frame(std::string(kBodyBytes, 'm'));
      for (int i = 0; i < kMessages; ++i) {
        chunk += frame;
        if (chunk.size() >= 64 * 1024 || i + 1 == kMessages) {
          for (size_t sent = 0; sent < chunk.size();) {
            const ssize_t w = ::send(c, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
            if (w <= 0) break;
            sent += static_cast<size_t>(w);
          }
          chunk.clear();
        }
      }
      // Keep the link open (and echo nothing) until the reader is done.
      char buf[256];
      while (::recv(c, buf, sizeof buf, 0) > 0) {
      }
      ::close(c);
    });
  }
  ~Burst() {
    thread_.join();
    ::close(listen_);
  }
  uint16_t port() const { return port_; }

 private:
  int listen_;
  uint16_t port_;
  std::thread thread_;
};

void BM_LongConnection(benchmark::State& state) {
  for (auto _ : state) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    Burst server;
    vantaro::TcpNetManager* tcp = vantaro::TcpNetManager::Instance();
    int received = 0;
    tcp->InitActions([&](const std::string&) { ++received; }, nullptr, nullptr);
    tcp->ip = "127.0.0.1";
    tcp->port = server.port();
    const auto start = Clock::now();
    tcp->Connection();
    while (received < kMessages) {
      clock.Advance(1.0 / 60.0);
      engine.RunFrame();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_ours.push_back(kMessages / seconds);
    tcp->Close();
  }
}

bool RecvAll(int fd, char* out, size_t size) {
  for (size_t got = 0; got < size;) {
    const ssize_t r = ::recv(fd, out + got, size - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

void BM_PlainBlockingReader(benchmark::State& state) {
  for (auto _ : state) {
    Burst server;
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int received = 0;
    std::string body;
    while (received < kMessages) {
      int32_t n = 0;
      if (!RecvAll(fd, reinterpret_cast<char*>(&n), 4)) break;
      body.resize(static_cast<size_t>(n));
      if (!RecvAll(fd, body.data(), body.size())) break;
      std::string message(body);  // handed on as its own text, as the connection does
      benchmark::DoNotOptimize(message);
      ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    g_plain.push_back(kMessages / seconds);
  }
}

BENCHMARK(BM_LongConnection)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlockingReader)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Higher is better: the ratio is ours over the plain reader's rate.
  bench::PrintFigure("tcp_messages", g_ours, g_plain, "messages/s", 1.0, 0);
  return 0;
}
