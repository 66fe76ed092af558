// Messages per second from a loopback message server delivered to the script callback through the
// long connection's workers and its per-frame pump, next to a buffered single-thread reader in the
// same run reading the same frames from the same server: large reads into a buffer, every frame
// (little-endian length, then body) parsed out of it and handed on as its own text. The frames
// run back to back on a manual clock; one with nothing to deliver waits for the receive worker
// rather than spinning, as any loop with nothing else to do would (the program's own loop sleeps
// between frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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
    // Frames back to back; a frame that finds nothing to deliver waits for the receive worker
    // instead of spinning, and while the link is being made it naps, so that the look-up, the
    // connect and the workers get the processor.
    while (received < kMessages) {
      clock.Advance(1.0 / 60.0);
      const int before = received;
      engine.RunFrame();
      if (received != before) continue;
      if (tcp->IsConnected())
        tcp->WaitForMessages(0.1);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_ours.push_back(kMessages / seconds);
    tcp->Close();
  }
}

void BM_BufferedReader(benchmark::State& state) {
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
    std::vector<char> buffer(256 * 1024);
    size_t have = 0;
    while (received < kMessages) {
      const ssize_t r = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
      if (r <= 0) break;
      have += static_cast<size_t>(r);
      size_t at = 0;
      while (have - at >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + at);
        const uint32_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        if (have - at - 4 < n) break;
        std::string message(buffer.data() + at + 4, n);  // handed on as its own text, as the connection does
        benchmark::DoNotOptimize(message);
        ++received;
        at += 4 + n;
      }
      std::memmove(buffer.data(), buffer.data() + at, have - at);
      have -= at;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    g_plain.push_back(kMessages / seconds);
  }
}

BENCHMARK(BM_LongConnection)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedReader)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Higher is better: the ratio is ours over the buffered reader's rate.
  bench::PrintFigure("tcp_messages", g_ours, g_plain, "messages/s", 0.5, 0);
  return 0;
}
