// The development message server against real clients: the app's long connection, and raw
// sockets for the wire details and for peers that break the frame format.
#include "app/MessageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "net/TcpNetManager.h"
#include "tests/support/Harness.h"

namespace messagetest {

using namespace std::chrono_literals;
using vantaro::TcpNetManager;
using vantaro::app::MessageServer;

// The length is given apart from the body so that tests can announce a false one. It goes out low
// byte first, and the unsigned copy makes the shifts well defined for negatives: -1 is sent as
// four 0xff bytes.
std::string Frame(std::string_view body, int32_t length) {
  std::string out;
  const auto n = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  out.append(body);
  return out;
}
std::string Frame(std::string_view body) { return Frame(body, static_cast<int32_t>(body.size())); }

// A blocking client socket with a bounded read of whole frames.
class RawClient {
 public:
  // A failed connect is only recorded; tests that depend on it check connected() themselves.
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }

  // MSG_NOSIGNAL makes a write to a closed connection return an error instead of killing the test
  // process with SIGPIPE. A partial write counts as failure.
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Exactly `n` bytes, or fewer when the server closed the connection or 30 s passed.
  std::string Read(size_t n) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      // Waiting in slices of 100 ms brings the loop back to its deadline check even when the
      // server stays silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      // Asking for no more than the missing bytes leaves the next frame in the socket for the next
      // read.
      const ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }
  std::string ReadFrame() {
    const std::string prefix = Read(4);
    // The marker keeps a closed or silent connection apart from an empty frame, which returns "".
    if (prefix.size() < 4) return "<closed>";
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(prefix[i])) << (8 * i);
    return Read(n);
  }
  // Whether the server closed the connection (a read sees the end within 30 s).
  bool ClosedByServer() {
    // Answers still queued ahead of the close are read and dropped, so a connection that got a
    // valid reply first is judged correctly. A reset counts as closed just like an orderly end.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return true;
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// With the interval at 0 the tests expect one push after each echoed text and none from a timer,
// which makes the order of frames predictable.
MessageServer::Settings AnswerPushes() {
  MessageServer::Settings s;
  s.pushInterval = 0ms;
  return s;
}

TEST(MessageServer, AnswersHeartbeatsWithTheSameFrameEchoesTextAndSkipsEmptyFrames) {
  MessageServer server(AnswerPushes());
  server.Start(0);
  ASSERT_GT(server.port(), 0);
  RawClient client(server.port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(Frame("@") + Frame("") + Frame("卫星 ok")));
  // The explicit size is needed because the literal contains zero bytes, where the string would
  // otherwise end.
  EXPECT_EQ(client.Read(5), std::string("\x01\x00\x00\x00\x40", 5));
  EXPECT_EQ(client.ReadFrame(), "echo: 卫星 ok") << "the empty frame has no answer";
  // The count is still at 1, so neither the heartbeat nor the empty frame set off a push.
  EXPECT_EQ(client.ReadFrame(), "push 1");
  // A frame split across writes is answered once it is whole.
  const std::string frame = Frame("split");
  // The nine bytes are cut inside the length prefix and again inside the body: two prefix bytes,
  // then the other two with "sp", then "lit".
  ASSERT_TRUE(client.Send(frame.substr(0, 2)));
  ASSERT_TRUE(client.Send(frame.substr(2, 4)));
  ASSERT_TRUE(client.Send(frame.substr(6)));
  EXPECT_EQ(client.ReadFrame(), "echo: split");
  EXPECT_EQ(client.ReadFrame(), "push 2");
}

TEST(MessageServer, TimedPushesCountPerConnection) {
  MessageServer::Settings s;
  s.pushInterval = 20ms;
  MessageServer server(s);
  server.Start(0);
  RawClient first(server.port());
  EXPECT_EQ(first.ReadFrame(), "push 1");
  EXPECT_EQ(first.ReadFrame(), "push 2");
  RawClient second(server.port());
  EXPECT_EQ(second.ReadFrame(), "push 1") << "each connection counts its own";
  // Pushes sent while the second client was being read wait in the first socket in order, so the
  // next one is number 3 however much time has passed.
  EXPECT_EQ(first.ReadFrame(), "push 3");
}

TEST(MessageServer, BrokenFramesCloseOnlyThatConnection) {
  MessageServer::Settings s = AnswerPushes();
  // A small limit lets the case with length 1025 exceed it by a single byte without sending a
  // body.
  s.maxFrameBytes = 1024;
  MessageServer server(s);
  server.Start(0);
  // Connected before the broken peers and used again after them, this client shows that their
  // errors leave existing connections alone.
  RawClient steady(server.port());
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"negative length", Frame("", -1)},
      {"length beyond the limit", Frame("", 1025)},
      {"garbage as a length", std::string("\xff\xff\xff\xff garbage", 12)},
      {"a good frame, then a bad one", Frame("fine") + Frame("", INT32_MIN)},
  };
  for (const auto& [name, bytes] : cases) {
    RawClient peer(server.port());
    ASSERT_TRUE(peer.connected()) << name;
    // The result of Send is left unchecked because the verdict is whether the server closes the
    // connection.
    peer.Send(bytes);
    EXPECT_TRUE(peer.ClosedByServer()) << name;
  }
  // Peers that leave inside a frame or right after connecting.
  { RawClient(server.port()).Send(Frame("cut short").substr(0, 6)); }
  { RawClient gone(server.port()); }
  ASSERT_TRUE(steady.Send(Frame("still here")));
  EXPECT_EQ(steady.ReadFrame(), "echo: still here");
  RawClient later(server.port());
  ASSERT_TRUE(later.Send(Frame("new")));
  EXPECT_EQ(later.ReadFrame(), "echo: new");
}

TEST(MessageServer, StopClosesConnectionsAndStartsAgain) {
  MessageServer server(AnswerPushes());
  EXPECT_EQ(server.port(), 0);
  server.Start(0);
  // The refused second Start must leave the running server working, which the client below
  // confirms.
  EXPECT_THROW(server.Start(0), std::runtime_error);
  RawClient client(server.port());
  ASSERT_TRUE(client.Send(Frame("x")));
  EXPECT_EQ(client.ReadFrame(), "echo: x");
  server.Stop();
  EXPECT_FALSE(server.running());
  EXPECT_TRUE(client.ClosedByServer());
  // Stopping a server that is already stopped must do nothing, and the later Start on the same
  // object must still succeed.
  server.Stop();

  MessageServer other(AnswerPushes());
  other.Start(0);
  EXPECT_THROW(MessageServer().Start(other.port()), std::runtime_error) << "a port in use";
  // 70000 lies above 65535, the highest TCP port.
  EXPECT_THROW(MessageServer().Start(70000), std::runtime_error);
  server.Start(0);
  RawClient again(server.port());
  ASSERT_TRUE(again.Send(Frame("y")));
  EXPECT_EQ(again.ReadFrame(), "echo: y");
}

// The app's own long connection: heartbeats answered, echoes and pushes delivered to the scripts'
// callback through the per-frame pump.
class MessageServerLink : public ::testing::Test, protected testsupport::Harness {
 protected:
  MessageServerLink() {
    tcp = TcpNetManager::Instance();
    std::string tag(40, 'x');  // a heap-held capture, as a script callback has
    tcp->InitActions([this, tag](const std::string& m) { messages.push_back(m); },
                     [this, tag](bool ok, bool) { connects.push_back(ok); }, [this, tag] { ++gaveUp; });
  }
  // The condition is tested before each Step, so nothing more is pumped once it holds. Callbacks
  // arrive through Step, so a plain sleep here would wait for messages that are never delivered.
  bool Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  TcpNetManager* tcp = nullptr;
  // Filled in order of delivery, which lets a test compare the whole sequence.
  std::vector<std::string> messages;
  std::vector<bool> connects;
  int gaveUp = 0;
};

TEST_F(MessageServerLink, TheAppsConnectionGetsEchoesAndPushesInOrder) {
  MessageServer server(AnswerPushes());
  server.Start(0);
  tcp->ip = "127.0.0.1";
  // Start(0) picks the port, so it can be read only after the server has started.
  tcp->port = server.port();
  tcp->Connection();
  ASSERT_TRUE(Until([&] { return !connects.empty(); }));
  EXPECT_EQ(connects, std::vector<bool>{true});
  ASSERT_TRUE(tcp->SendMessage("hello"));
  ASSERT_TRUE(tcp->SendMessage("@"));
  ASSERT_TRUE(tcp->SendMessage("你好"));
  // The heartbeat is sent between the two texts, so an answer wrongly passed on would land among
  // these four messages and break the comparison below.
  ASSERT_TRUE(Until([&] { return messages.size() >= 4; }));
  EXPECT_EQ(messages, (std::vector<std::string>{"echo: hello", "push 1", "echo: 你好", "push 2"}))
      << "heartbeat answers never reach the scripts";
  EXPECT_TRUE(tcp->IsConnected());
  // Still a single entry: the link neither dropped nor reconnected during the exchange.
  EXPECT_EQ(connects, std::vector<bool>{true});
  tcp->Close();
}

}  // namespace messagetest
