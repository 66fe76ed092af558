// The WebSocket relay in front of the real message server, both on loopback, against a page
// played by a raw socket: the handshake and its refusals, bytes relayed unchanged both ways,
// fragments, pings, the close handshake from either side, the limits, and stopping.
#include "app/WebSocketRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageServer.h"
#include "app/Serve.h"
#include "engine/log/Log.h"
#include "net/FrameCodec.h"
#include "tests/support/Harness.h"

namespace relaytest {

using namespace std::chrono_literals;
using vantaro::app::MessageServer;
using vantaro::app::WebSocketRelay;

constexpr auto kBound = 10s;  // only a failure bound: every read ends as soon as its bytes are there
// The origin StartRelay allows when a test names none.
const std::string kPage = "http://127.0.0.1:8080";
// The example of RFC 6455, section 1.3.
const std::string kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// The Base64 form of the SHA-1 hash over kKey followed by the protocol's fixed GUID, so a relay
// that merely echoed the key would not match.
const std::string kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// Builds a handshake in which single parts can be changed or left out: nullopt omits the Origin or
// key header altogether. Anything in extra must be whole header lines with their line ends,
// because the blank line follows directly.
std::string Request(const std::optional<std::string>& origin, const std::string& extra = "",
                    const std::string& version = "13", const std::optional<std::string>& key = kKey) {
  std::string r = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
  if (key) r += "Sec-WebSocket-Key: " + *key + "\r\n";
  r += "Sec-WebSocket-Version: " + version + "\r\n";
  if (origin) r += "Origin: " + *origin + "\r\n";
  return r + extra + "\r\n";
}

// A client frame, laid out by hand (not by the code under test): masked unless told otherwise.
std::string ClientFrame(int opcode, const std::string& payload, bool fin = true, bool mask = true) {
  std::string out;
  // The top bit marks the last fragment, the low four bits hold the opcode.
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  const char maskBit = mask ? static_cast<char>(0x80) : 0;
  // Lengths up to 125 sit in the second byte itself. 126 there announces two more length bytes and
  // 127 eight, high byte first: 600 is written as 126, 0x02, 0x58.
  if (payload.size() < 126) {
    out.push_back(static_cast<char>(maskBit | static_cast<char>(payload.size())));
  } else if (payload.size() <= 0xffff) {
    out.push_back(static_cast<char>(maskBit | 126));
    out.push_back(static_cast<char>(payload.size() >> 8));
    out.push_back(static_cast<char>(payload.size() & 0xff));
  } else {
    out.push_back(static_cast<char>(maskBit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((uint64_t{payload.size()} >> shift) & 0xff));
  }
  // The key is fixed, so the bytes sent are the same on every run. It starts again at its first
  // byte for each frame's payload.
  const unsigned char key[4] = {0x9a, 0x01, 0x7f, 0xc3};
  if (mask) out.append(reinterpret_cast<const char*>(key), 4);
  for (size_t i = 0; i < payload.size(); ++i)
    out.push_back(mask ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i]);
  return out;
}
std::string Binary(const std::string& payload) { return ClientFrame(0x2, payload); }
// The code travels high byte first: 1001 is 0x03 0xE9.
std::string CloseFrame(uint16_t code) { return ClientFrame(0x8, {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)}); }

struct ServerFrame {
  int opcode = -1;  // -1: the connection ended first
  bool fin = false;
  bool masked = false;
  std::string payload;
  // 0 stands for a close without a code, or for a frame that never came.
  int closeCode() const {
    return payload.size() >= 2 ? (static_cast<uint8_t>(payload[0]) << 8) | static_cast<uint8_t>(payload[1]) : 0;
  }
};

// The page: a blocking socket whose reads are bounded.
class Page {
 public:
  // A failed connect does not throw here; it shows up as a failed Send. TCP_NODELAY stops the
  // kernel from holding back small writes to join them, which matters to the tests that cut frames
  // across writes.
  explicit Page(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  // Closes the socket without a close frame, which is how a page that simply leaves looks to the
  // relay.
  ~Page() { ::close(fd_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE
    // that would end the test program.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The response head, through its blank line ("" when the connection ended first).
  std::string Head() {
    while (in_.find("\r\n\r\n") == std::string::npos)
      if (!Fill()) return "";
    // Bytes that arrived behind the head stay in in_, where Frame finds them.
    const size_t end = in_.find("\r\n\r\n") + 4;
    std::string head = in_.substr(0, end);
    in_.erase(0, end);
    return head;
  }
  // Sends the handshake and reads the answer; true for a 101.
  bool Open(const std::optional<std::string>& origin = kPage) {
    if (!Send(Request(origin))) return false;
    const std::string head = Head();
    return head.rfind("HTTP/1.1 101 ", 0) == 0;
  }
  // Reads one frame, waiting for as much as its header asks for. If the connection ends or the
  // bound passes first, the opcode stays -1 and the bytes received so far remain in in_.
  ServerFrame Frame() {
    ServerFrame f;
    if (!Need(2)) return f;
    const auto b0 = static_cast<uint8_t>(in_[0]), b1 = static_cast<uint8_t>(in_[1]);
    size_t header = 2;
    // The low seven bits are the length or one of the markers 126 and 127, the top bit is the mask
    // flag.
    uint64_t n = b1 & 0x7f;
    if (n == 126) {
      if (!Need(4)) return f;
      n = (uint64_t{static_cast<uint8_t>(in_[2])} << 8) | static_cast<uint8_t>(in_[3]);
      header = 4;
    } else if (n == 127) {
      if (!Need(10)) return f;
      n = 0;
      for (int i = 2; i < 10; ++i) n = (n << 8) | static_cast<uint8_t>(in_[i]);
      header = 10;
    }
    // No mask key is skipped: a masked server frame is recorded through the flag and not decoded,
    // as Stream refuses it anyway.
    if (!Need(header + n)) return f;
    f.opcode = b0 & 0x0f;
    f.fin = (b0 & 0x80) != 0;
    f.masked = (b1 & 0x80) != 0;
    f.payload = in_.substr(header, n);
    in_.erase(0, header + n);
    return f;
  }
  // The next `n` bytes of the relayed stream, which binary messages carry in pieces of any size
  // (fewer when something else came or the connection ended).
  std::string Stream(size_t n) {
    // Frame borders carry no meaning here, so payloads are joined until n bytes are there. What is
    // left over waits in stream_ for the next call. Any frame that is not a whole unmasked binary
    // message ends the loop and is consumed.
    while (stream_.size() < n) {
      const ServerFrame f = Frame();
      if (f.opcode != 0x2 || f.masked || !f.fin) break;
      stream_ += f.payload;
    }
    std::string out = stream_.substr(0, n);
    stream_.erase(0, out.size());
    return out;
  }
  // The long connection's next frame out of the relayed stream.
  std::string Message() {
    // The inner format is a four-byte length, low byte first, and then the text. This is separate
    // from the WebSocket framing that Stream has already removed.
    const std::string prefix = Stream(4);
    if (prefix.size() < 4) return "<none>";
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(prefix[i])) << (8 * i);
    return Stream(n);
  }
  // Everything the relay still sends until it ends the connection; none when it does not end it
  // within the bound.
  std::optional<std::string> Rest() {
    // Fill returns false both for an ended connection and for a timeout, and ended_ tells the two
    // apart. An empty string therefore means that the relay closed without sending more, and
    // nullopt that it kept the connection open.
    while (Fill()) {
    }
    if (!ended_) return std::nullopt;
    std::string rest = stream_ + in_;
    stream_.clear();
    in_.clear();
    return rest;
  }

 private:
  // Makes sure in_ holds at least n bytes and removes none, so the caller can look at a header
  // before it knows the frame's full size.
  bool Need(size_t n) {
    while (in_.size() < n)
      if (!Fill()) return false;
    return true;
  }
  // Appends whatever one recv delivers. Each call has its own bound, so a long message may take
  // longer than kBound in total as long as bytes keep coming.
  bool Fill() {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      // An error such as a reset counts as the end of the connection, just like an orderly close.
      if (got <= 0) {
        ended_ = true;
        return false;
      }
      in_.append(buffer, static_cast<size_t>(got));
      return true;
    }
    return false;
  }

  int fd_;
  bool connected_ = false;
  // Raw bytes received and not yet taken apart into a head or frames.
  std::string in_;
  // Payload already unwrapped from binary frames but not yet asked for.
  std::string stream_;
  bool ended_ = false;
};

// Waits for a condition another thread makes true; `kBound` is only the failure bound.
bool Eventually(const std::function<bool()>& done) {
  // Used for effects on other threads, such as log lines and the connection count, which may come
  // a little after the bytes the page sees.
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs a real message server on a free port for each test. The relay starts later, through
// StartRelay, because the tests need different settings. Members are destroyed in reverse order,
// so the relay goes first, then the message server, and the log capture last.
class Relay : public ::testing::Test {
 protected:
  Relay() {
    MessageServer::Settings s;
    s.pushInterval = 0ms;  // one push after each echo: answers at known moments
    messages = std::make_unique<MessageServer>(s);
    messages->Start(0);
  }
  // An empty origin list is filled with kPage, so tests that change other settings can still
  // connect. A second call replaces the earlier relay.
  void StartRelay(WebSocketRelay::Settings s = {}) {
    if (s.origins.empty()) s.origins = {kPage};
    relay = std::make_unique<WebSocketRelay>(s, messages->port());
    relay->Start(0);
  }
  // The message server saw connection `n` end.
  bool MessageServerClosed(int n) {
    // Connections are numbered from 1 in the order the message server takes them, so this suits
    // tests that know how many were opened.
    return Eventually([&] { return log.Contains("messages: connection " + std::to_string(n) + " closed"); });
  }

  engine::LogCapture log;
  std::unique_ptr<MessageServer> messages;
  std::unique_ptr<WebSocketRelay> relay;
};

// Covers the answer to a correct handshake, then one refusal per rule, each with its own status.
TEST_F(Relay, HandshakeAcceptsTheKeyAndRefusesWhatIsWrong) {
  StartRelay();
  {
    Page page(relay->port());
    ASSERT_TRUE(page.Send(Request(kPage)));
    const std::string head = page.Head();
    EXPECT_EQ(head.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nSec-WebSocket-Accept: " + kAccept + "\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUpgrade: websocket\r\n"), std::string::npos) << head;
  }
  // Each request but the plain GET and the oversized head differs from the good one in a single
  // part. The oversized head has no blank line at its end, so the relay must refuse it by size
  // without waiting for the rest.
  const struct {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"another version", Request(kPage, "", "8"), "400"},
      {"no key", Request(kPage, "", "13", std::nullopt), "400"},
      {"a page of another origin", Request(std::string("http://attacker.example")), "403"},
      {"the same host on another port", Request(std::string("http://127.0.0.1:8081")), "403"},
      {"an opaque origin", Request(std::string("null")), "403"},
      {"a plain GET", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "426"},
      {"a head of more than 8 KiB", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'x'), "431"},
  };
  // Every case gets a new connection, because a refusal ends the one it came on.
  for (const auto& c : cases) {
    Page page(relay->port());
    ASSERT_TRUE(page.Send(c.request)) << c.what;
    const std::string head = page.Head();
    EXPECT_EQ(head.rfind("HTTP/1.1 " + std::string(c.status) + " ", 0), 0u) << c.what << ": " << head;
    // The body's text does not matter here, only that the stream ends within the bound.
    const std::optional<std::string> body = page.Rest();
    EXPECT_TRUE(body) << c.what << ": the refusal ends the connection";
  }
  // Origins compare ignoring case; a client without Origin is not a browser and passes.
  Page upper(relay->port());
  // Scheme in capitals, otherwise the same origin as kPage.
  EXPECT_TRUE(upper.Open("HTTP://127.0.0.1:8080"));
  Page tool(relay->port());
  EXPECT_TRUE(tool.Open(std::nullopt));
}

TEST_F(Relay, BytesGoThroughUnchangedBothWays) {
  StartRelay();
  Page page(relay->port());
  ASSERT_TRUE(page.Open());
  // A heartbeat comes back byte for byte; a text comes back as the long connection's frames.
  ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode("@"))));
  // The length is given because the literal contains zero bytes, which would end it early: length
  // 1 in four bytes, then the character @.
  EXPECT_EQ(page.Stream(5), std::string("\x01\x00\x00\x00\x40", 5));
  ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode("卫星 hello"))));
  EXPECT_EQ(page.Message(), "echo: 卫星 hello");
  // The push count starts at 1 here, so the heartbeat before it caused no push. Each text is
  // answered by its echo and then by one push.
  EXPECT_EQ(page.Message(), "push 1");
  // Two long-connection frames in one message, and one frame cut across two messages.
  const std::string two = vantaro::frames::Encode("a") + vantaro::frames::Encode("b");
  const std::string cut = vantaro::frames::Encode("cut across messages");
  // The first six bytes of the cut frame are its four-byte length and two characters, so the
  // message server has to wait for the second message.
  ASSERT_TRUE(page.Send(Binary(two) + Binary(cut.substr(0, 6))));
  ASSERT_TRUE(page.Send(Binary(cut.substr(6))));
  for (const char* expected : {"echo: a", "push 2", "echo: b", "push 3", "echo: cut across messages", "push 4"})
    EXPECT_EQ(page.Message(), expected);
  // A message larger than the sockets' buffers, both ways.
  std::string large(700000, '\0');
  // A running alphabet rather than one repeated letter, so that lost or reordered pieces show up.
  // At 700000 bytes the frame uses the eight-byte length.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode(large))));
  // Compared inside EXPECT_TRUE, so a mismatch does not print both large strings.
  EXPECT_TRUE(page.Message() == "echo: " + large);
  EXPECT_EQ(page.Message(), "push 5");
}

// Control frames may stand between the fragments of a message, and TCP may cut the bytes anywhere.
// The relay has to answer the ping and still join the three fragments into one message.
TEST_F(Relay, FragmentsPingsAndFramesSplitAcrossWrites) {
  StartRelay();
  Page page(relay->port());
  // The first frame rides in the same write as the handshake.
  const std::string body = vantaro::frames::Encode("in three fragments");
  // Three bytes end inside the inner four-byte length, so the fragment border also cuts that
  // prefix. The frame following the head in one write must not be lost with the handshake's
  // buffer.
  ASSERT_TRUE(page.Send(Request(kPage) + ClientFrame(0x2, body.substr(0, 3), false)));
  ASSERT_EQ(page.Head().rfind("HTTP/1.1 101 ", 0), 0u);
  // A ping between the fragments, and the rest cut inside headers and masks.
  const std::string rest = ClientFrame(0x9, "are you there") + ClientFrame(0x0, body.substr(3, 5), false) +
                           ClientFrame(0x0, body.substr(8), true);
  // The ping takes 19 bytes: 2 of header, 4 of mask, 13 of text. The cuts at 1 and 4 fall in its
  // header and mask, 9 and 17 in its text, 20 between the next frame's two header bytes and 23 in
  // that frame's mask.
  const std::vector<size_t> cuts = {1, 4, 9, 17, 20, 23, rest.size()};
  size_t from = 0;
  for (size_t to : cuts) {
    ASSERT_TRUE(page.Send(rest.substr(from, to - from)));
    from = to;
  }
  // The pong comes before the echo, since the message server cannot answer until the last fragment
  // has arrived.
  const ServerFrame pong = page.Frame();
  EXPECT_EQ(pong.opcode, 0xA);
  EXPECT_EQ(pong.payload, "are you there");
  EXPECT_FALSE(pong.masked) << "a server's frames are not masked";
  EXPECT_EQ(page.Message(), "echo: in three fragments");
  EXPECT_EQ(page.Message(), "push 1");
}

TEST_F(Relay, ACloseIsEchoedAndEndsBothConnections) {
  StartRelay();
  Page page(relay->port());
  ASSERT_TRUE(page.Open());
  // Data and close share one write, so the relay sees the close right behind a message that it
  // still has to pass on.
  ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode("last words")) + CloseFrame(1001)));
  const ServerFrame close = page.Frame();
  EXPECT_EQ(close.opcode, 0x8);
  EXPECT_EQ(close.closeCode(), 1001) << "the page's code comes back";
  EXPECT_EQ(page.Rest(), "") << "the close is the last frame, and the relay ends the connection";
  EXPECT_TRUE(MessageServerClosed(1));
  EXPECT_TRUE(log.Contains("messages: connection 1 says last words")) << "what came before the close is relayed";
  // Waited for, because the count can drop after the page has seen the connection end.
  EXPECT_TRUE(Eventually([&] { return relay->connections() == 0; }));
}

TEST_F(Relay, APageThatLeavesWithoutACloseEndsItsTcpConnection) {
  StartRelay();
  {
    Page page(relay->port());
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode("x"))));
    // Reading the echo first proves that the message server has taken the connection, so its
    // closing line is about this page.
    EXPECT_EQ(page.Message(), "echo: x");
  }
  // The page went out of scope above, which closed its socket without a close frame.
  EXPECT_TRUE(MessageServerClosed(1));
}

// Each breach must be answered with one close frame carrying its code, after which the relay ends
// the connection.
TEST_F(Relay, BreachesCloseWithTheirCodes) {
  WebSocketRelay::Settings s;
  // With a limit of 1024 the single frame of 1025 is one byte over, while the two fragments of 600
  // each fit alone and break the limit only as a sum of 1200.
  s.maxMessageBytes = 1024;
  StartRelay(s);
  const struct {
    const char* what;
    std::string frames;
    int code;
  } cases[] = {
      {"a frame over the limit", Binary(std::string(1025, 'x')), 1009},
      {"fragments over the limit", ClientFrame(0x2, std::string(600, 'x'), false) + ClientFrame(0x0, std::string(600, 'x')),
       1009},
      {"an unmasked frame", ClientFrame(0x2, "x", true, false), 1002},
      {"a text message", ClientFrame(0x1, "hello"), 1003},
  };
  for (const auto& c : cases) {
    Page page(relay->port());
    ASSERT_TRUE(page.Open()) << c.what;
    ASSERT_TRUE(page.Send(c.frames)) << c.what;
    // The close must be the first frame to come back, so an echo of any refused content would fail
    // here.
    const ServerFrame close = page.Frame();
    EXPECT_EQ(close.opcode, 0x8) << c.what;
    EXPECT_EQ(close.closeCode(), c.code) << c.what;
    EXPECT_EQ(page.Rest(), "") << c.what;
  }
  // The message server logs "says" for the texts it receives.
  EXPECT_FALSE(log.Contains(" says ")) << "nothing of a refused message reached the message server";
}

TEST_F(Relay, TheMessageServerClosingClosesThePageWith1000) {
  StartRelay();
  Page page(relay->port());
  ASSERT_TRUE(page.Open());
  // A negative length makes the message server drop the connection.
  ASSERT_TRUE(page.Send(Binary(std::string("\xff\xff\xff\xff", 4))));
  const ServerFrame close = page.Frame();
  EXPECT_EQ(close.opcode, 0x8);
  EXPECT_EQ(close.closeCode(), 1000);
  // Here the relay began the close, so the page has to answer before the exchange is complete.
  ASSERT_TRUE(page.Send(CloseFrame(1000)));
  EXPECT_EQ(page.Rest(), "") << "the page's answer ends the connection";
}

// Fills both slots, checks that a third handshake is turned away, then frees one and tries again.
TEST_F(Relay, TheCapRefusesWith503UntilASlotIsFree) {
  WebSocketRelay::Settings s;
  s.maxConnections = 2;
  StartRelay(s);
  Page first(relay->port()), second(relay->port());
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  {
    Page third(relay->port());
    // The handshake itself is correct, so the refusal can only come from the cap.
    ASSERT_TRUE(third.Send(Request(kPage)));
    const std::string head = third.Head();
    EXPECT_EQ(head.rfind("HTTP/1.1 503 ", 0), 0u) << head;
    EXPECT_TRUE(third.Rest());
  }
  ASSERT_TRUE(first.Send(CloseFrame(1000)));
  // Waits for the relay's answering close before the next handshake. Without it the new page could
  // arrive while the slot is still taken.
  EXPECT_EQ(first.Frame().opcode, 0x8);
  Page again(relay->port());
  EXPECT_TRUE(again.Open()) << "a closed WebSocket frees its slot";
  // The page that stayed must not notice the refusal or the other page's close.
  ASSERT_TRUE(second.Send(Binary(vantaro::frames::Encode("still here"))));
  EXPECT_EQ(second.Message(), "echo: still here");
}

TEST_F(Relay, StoppingSays1001AndAnUnreachableServerIs502) {
  StartRelay();
  Page page(relay->port());
  ASSERT_TRUE(page.Open());
  // The close frame is sent during Stop and waits in the page's socket buffer, so it can be read
  // afterwards.
  relay->Stop();
  const ServerFrame close = page.Frame();
  EXPECT_EQ(close.opcode, 0x8);
  EXPECT_EQ(close.closeCode(), 1001);
  EXPECT_EQ(page.Rest(), "");
  EXPECT_FALSE(relay->running());
  // A second Stop on a stopped relay must do no harm.
  relay->Stop();

  // The port is read before the stop, so the new relay points at an address where nothing listens
  // any more.
  const int port = messages->port();
  messages->Stop();
  WebSocketRelay orphan(WebSocketRelay::Settings{{kPage}}, port);
  orphan.Start(0);
  Page lost(orphan.port());
  // The request is valid, yet the answer is an HTTP error and not a 101: the relay must find out
  // that the message server is unreachable before it accepts the handshake.
  ASSERT_TRUE(lost.Send(Request(kPage)));
  const std::string head = lost.Head();
  EXPECT_EQ(head.rfind("HTTP/1.1 502 ", 0), 0u) << head;
  EXPECT_THROW(WebSocketRelay({}, port).Start(orphan.port()), std::runtime_error) << "a port in use";
}

// Two silences with separate limits: a handshake that is never finished, and a close that is never
// answered. Each limit is cut to 50 ms, far below the page's own bound of 10 s.
TEST_F(Relay, SilentPagesAreDroppedAfterTheirTimeouts) {
  {
    WebSocketRelay::Settings s;
    s.handshakeTimeout = 50ms;
    StartRelay(s);
    Page mute(relay->port());
    // One header line without the blank line, so the relay keeps waiting for the rest of the head.
    ASSERT_TRUE(mute.Send("GET / HTTP/1.1\r\n"));
    // The empty string means that the relay ended the connection without sending a response.
    EXPECT_EQ(mute.Rest(), "") << "a handshake that never ends";
  }
  WebSocketRelay::Settings s;
  s.closeTimeout = 50ms;
  StartRelay(s);
  Page deaf(relay->port());
  ASSERT_TRUE(deaf.Open());
  // The same negative length as above makes the message server hang up, which starts the relay's
  // close. The page then stays silent instead of answering it.
  ASSERT_TRUE(deaf.Send(Binary(std::string("\xff\xff\xff\xff", 4))));
  EXPECT_EQ(deaf.Frame().closeCode(), 1000);
  EXPECT_EQ(deaf.Rest(), "") << "the relay's close unanswered";
  // The slot must be released as well, not just the socket.
  EXPECT_TRUE(Eventually([&] { return relay->connections() == 0; }));
}

// `vantaro serve`'s server names the relay and lets in its own pages only.
TEST(RelayOfTheDevServer, NamedByTheAddressRouteAndOpenToItsOwnPages) {
  testsupport::Harness h;
  vantaro::app::DevServer server(h.packaged());
  server.Start(0);
  httplib::Client http("127.0.0.1", server.port());
  const auto answer = http.Get("/messages/address");
  ASSERT_TRUE(answer);
  const auto address = nlohmann::json::parse(answer->body);
  // The route has to give the ports really bound, since the server was started on port 0 and its
  // relay's port is not known in advance.
  EXPECT_EQ(address.value("websocket", ""), "ws://127.0.0.1:" + std::to_string(server.relayPort()) + "/");
  EXPECT_EQ(address.value("port", 0), server.messagePort());
  // A browser sends the host as typed in its address bar, so both names for loopback must be
  // allowed at the server's port.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    Page page(server.relayPort());
    ASSERT_TRUE(page.Open("http://" + host + ":" + std::to_string(server.port()))) << host;
    ASSERT_TRUE(page.Send(Binary(vantaro::frames::Encode("@"))));
    EXPECT_EQ(page.Stream(5), std::string("\x01\x00\x00\x00\x40", 5)) << host;
  }
  Page other(server.relayPort());
  // The port is part of an origin, so a page from the next port on the same host is foreign and
  // gets 403.
  ASSERT_TRUE(other.Send(Request("http://127.0.0.1:" + std::to_string(server.port() + 1))));
  EXPECT_EQ(other.Head().rfind("HTTP/1.1 403 ", 0), 0u);
  server.Stop();
}

}  // namespace relaytest
