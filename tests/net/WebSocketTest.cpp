// WebSocket on the byte level: the handshake's key and the server's check of a request, frames
// as RFC 6455 lays them out, and every breach of the protocol with the close code it earns.
#include "net/WebSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace websockettest {

namespace ws = vantaro::websocket;
using ws::Event;
using ws::Opcode;

// Takes ints because a braced 0xfa would be a narrowing error in a list of char. Each value is
// appended singly, so zero bytes stay in the string instead of ending it.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Every event of `bytes`, fed one byte at a time; "error <code>" ends the list at a breach.
std::vector<std::string> Events(ws::Role role, const std::string& bytes, uint64_t limit = 1 << 20) {
  // One reader lives through the whole call, since a frame's header, its payload and the fragments
  // of a message are spread over many Append calls.
  ws::MessageReader reader(role, limit);
  std::vector<std::string> out;
  try {
    // Single bytes put a split at every position of the header, length, mask and payload. Next is
    // drained after each byte, so events completed before a breach are already in the list when
    // the exception ends the loop.
    for (char c : bytes) {
      reader.Append(&c, 1);
      while (std::optional<Event> e = reader.Next()) {
        switch (e->kind) {
          case Event::Kind::Message: out.push_back((e->type == Opcode::Text ? "text " : "binary ") + e->payload); break;
          case Event::Kind::Ping: out.push_back("ping " + e->payload); break;
          case Event::Kind::Pong: out.push_back("pong " + e->payload); break;
          // A close without a status is reported as code 0 with an empty reason, which gives
          // "close 0 " with its trailing space.
          case Event::Kind::Close: out.push_back("close " + std::to_string(e->closeCode) + " " + e->closeReason); break;
        }
      }
    }
  } catch (const ws::ProtocolError& e) {
    out.push_back("error " + std::to_string(e.code()));
  }
  return out;
}

constexpr ws::MaskKey kMask{0x37, 0xfa, 0x21, 0x3d};

TEST(WebSocketHandshake, AcceptKeyAndTheServersCheckOfARequest) {
  // The example of RFC 6455, section 1.3.
  EXPECT_EQ(ws::AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // The base request: valid as it stands, so each case below changes one thing in it and any other
  // status comes from that change.
  const std::string good =
      "GET /chat HTTP/1.1\r\nHost: 127.0.0.1:9000\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://localhost:8080\r\n\r\n";
  // HeadEnd gives the offset just past the blank line, and nullopt while even the final newline is
  // still to come.
  ASSERT_EQ(ws::HeadEnd(good), good.size());
  EXPECT_EQ(ws::HeadEnd(good.substr(0, good.size() - 1)), std::nullopt);
  const ws::Upgrade u = ws::ParseUpgrade(good);
  EXPECT_EQ(u.status, 101) << u.reason;
  EXPECT_EQ(u.path, "/chat");
  EXPECT_EQ(u.key, "dGhlIHNhbXBsZSBub25jZQ==");
  EXPECT_EQ(u.origin, "http://localhost:8080");
  EXPECT_EQ(ws::AcceptResponse(u.key),
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
  EXPECT_EQ(ws::ParseUpgrade(ws::UpgradeRequest("h", "/", "AAAAAAAAAAAAAAAAAAAAAA==", std::nullopt)).status, 101);

  // Replaces the first occurrence only. If the text is not found, replace throws
  // std::out_of_range, so a case that no longer matches the base request fails instead of testing
  // it unchanged.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string head = good;
    head.replace(head.find(from), from.size(), to);
    return ws::ParseUpgrade(head).status;
  };
  const struct {
    const char* what;
    // An empty `to` removes a header. `from` then includes the line's own \r\n, because a leftover
    // one would form a blank line and end the head early.
    std::string from, to;
    // 400 is for a malformed or incomplete handshake, 405 for a method other than GET, 426 for a
    // request that does not ask for the upgrade in both Upgrade and Connection.
    int status;
  } cases[] = {
      {"header names and tokens in any case, tokens in lists", "Upgrade: websocket\r\nConnection: Upgrade",
       "upgrade: WebSocket\r\nconnection: keep-alive, upgrade", 101},
      {"no Origin (not a browser)", "Origin: http://localhost:8080\r\n", "", 101},
      {"another version", "Version: 13", "Version: 8", 400},
      {"no version", "Sec-WebSocket-Version: 13\r\n", "", 400},
      {"no key", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n", "", 400},
      {"a key of 15 bytes", "dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZSBub25jZ===", 400},
      {"two keys", "Sec-WebSocket-Version", "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\nSec-WebSocket-Version", 400},
      {"two origins", "Origin: http://localhost:8080", "Origin: http://localhost:8080\r\nOrigin: http://x", 400},
      {"no Host", "Host: 127.0.0.1:9000\r\n", "", 400},
      {"HTTP/1.0", "HTTP/1.1", "HTTP/1.0", 400},
      {"a target that is not a path", "/chat", "http://x/chat", 400},
      {"a broken header line", "Upgrade: websocket", "Upgrade websocket", 400},
      {"POST", "GET", "POST", 405},
      {"no Upgrade", "Upgrade: websocket\r\n", "", 426},
      {"Connection without Upgrade", "Connection: Upgrade", "Connection: keep-alive", 426},
  };
  for (const auto& c : cases) EXPECT_EQ(with(c.from, c.to), c.status) << c.what;
  EXPECT_EQ(ws::ParseUpgrade("\r\n\r\n").status, 400);

  const std::string refusal = ws::Refusal(400, "Sec-WebSocket-Version must be 13");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(refusal.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("\r\nSec-WebSocket-Version: 13\r\n"), std::string::npos) << "the version the server speaks";
  // The blank line in the search text ties the match to the body, where the reason stands followed
  // by a newline.
  EXPECT_NE(refusal.find("\r\n\r\nSec-WebSocket-Version must be 13\n"), std::string::npos);
}

TEST(WebSocketFrames, TheRfcExamplesEncodeAndDecode) {
  // RFC 6455, section 5.7.
  const std::string helloPlain = Bytes({0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f});
  // 0x85 is the mask bit plus length 5, then come the four key bytes. Each payload byte is XORed
  // with the key in turn: 'H' 0x48 ^ 0x37 = 0x7f, and the fifth, 'o' 0x6f, uses 0x37 again and
  // gives 0x58.
  const std::string helloMasked = Bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58});
  EXPECT_EQ(ws::EncodeFrame(Opcode::Text, "Hello"), helloPlain);
  EXPECT_EQ(ws::EncodeFrame(Opcode::Text, "Hello", true, kMask), helloMasked);
  // The role is that of the reading side: a client reads unmasked frames, a server masked ones.
  EXPECT_EQ(Events(ws::Role::Client, helloPlain), std::vector<std::string>{"text Hello"});
  EXPECT_EQ(Events(ws::Role::Server, helloMasked), std::vector<std::string>{"text Hello"});
  // A fragmented message with a ping between its fragments: the ping comes out at once.
  const std::string fragmented = Bytes({0x01, 0x03, 0x48, 0x65, 0x6c}) + ws::EncodeFrame(Opcode::Ping, "p") +
                                 Bytes({0x80, 0x02, 0x6c, 0x6f});
  // 0x01 is a text frame without the final bit, carrying "Hel"; 0x80 is the final continuation
  // with "lo". The text is complete only there, so the ping is listed first.
  EXPECT_EQ(Events(ws::Role::Client, fragmented), (std::vector<std::string>{"ping p", "text Hello"}));
  // 256 bytes take the 16-bit length, 65536 the 64-bit one.
  EXPECT_EQ(ws::EncodeFrame(Opcode::Binary, std::string(256, 'x')).substr(0, 4), Bytes({0x82, 0x7E, 0x01, 0x00}));
  EXPECT_EQ(ws::EncodeFrame(Opcode::Binary, std::string(65536, 'x')).substr(0, 10),
            Bytes({0x82, 0x7F, 0, 0, 0, 0, 0, 1, 0, 0}));
  // Every length form round-trips, masked, fed byte by byte.
  for (size_t n : {0, 125, 126, 65535, 65536}) {
    // The sizes sit on both sides of each change of length form: 125 is the last in 7 bits, 126
    // and 65535 the ends of the 16-bit form, 65536 the first in 64 bits. 0xA5 alone is not valid
    // UTF-8, so this also shows that binary payloads are not checked as text.
    const std::string payload(n, '\xA5');
    EXPECT_EQ(Events(ws::Role::Server, ws::EncodeFrame(Opcode::Binary, payload, true, kMask)),
              std::vector<std::string>{"binary " + payload})
        << n;
  }
  EXPECT_EQ(Events(ws::Role::Server, ws::EncodeClose(1000, "bye", kMask)), std::vector<std::string>{"close 1000 bye"});
  EXPECT_EQ(Events(ws::Role::Client, ws::EncodeFrame(Opcode::Close, "")), std::vector<std::string>{"close 0 "});
}

TEST(WebSocketFrames, BreachesOfTheProtocolGiveTheirCloseCodes) {
  // Masks by default, since a server-side reader answers an unmasked frame with 1002 and would
  // hide the breach a case is about.
  auto masked = [](Opcode op, const std::string& payload, bool fin = true) { return ws::EncodeFrame(op, payload, fin, kMask); };
  const struct {
    const char* what;
    std::string bytes;
    // The final event expected; nullptr means the input is legal and must end in a binary message.
    const char* last;
  } cases[] = {
      {"an unmasked frame from a client", ws::EncodeFrame(Opcode::Binary, "x"), "error 1002"},
      {"a reserved bit", Bytes({0xC2, 0x80, 0, 0, 0, 0}), "error 1002"},
      {"an unknown opcode", Bytes({0x83, 0x80, 0, 0, 0, 0}), "error 1002"},
      {"a fragmented ping", masked(Opcode::Ping, "x", false), "error 1002"},
      {"a ping of 126 bytes", masked(Opcode::Ping, std::string(126, 'x')), "error 1002"},
      {"a continuation with no message", masked(Opcode::Continuation, "x"), "error 1002"},
      {"a message inside a fragmented one", masked(Opcode::Binary, "a", false) + masked(Opcode::Binary, "b"), "error 1002"},
      {"a close of one byte", masked(Opcode::Close, "\x03"), "error 1002"},
      {"close code 1005, which is never sent", ws::EncodeClose(1005, "", kMask), "error 1002"},
      {"close code 999", ws::EncodeClose(999, "", kMask), "error 1002"},
      {"a close reason that is not UTF-8", ws::EncodeClose(1000, "\xC3", kMask), "error 1007"},
      {"text that is not UTF-8", masked(Opcode::Text, "\xED\xA0\x80"), "error 1007"},
      {"a length with its top bit set", Bytes({0x82, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), "error 1002"},
      {"a frame over the limit, refused on its header alone", Bytes({0x82, 0xFE, 0x04, 0x01}), "error 1009"},
      {"fragments over the limit together", masked(Opcode::Binary, std::string(600, 'a'), false) +
                                                 masked(Opcode::Continuation, std::string(600, 'b')), "error 1009"},
      {"a message at the limit", masked(Opcode::Binary, std::string(1024, 'a')), nullptr},
  };
  for (const auto& c : cases) {
    // The limit of 1024 is what the size cases are built around: the header-only frame announces
    // 0x0401 = 1025 bytes, and two fragments of 600 each fit alone but make 1200 together.
    const std::vector<std::string> events = Events(ws::Role::Server, c.bytes, 1024);
    if (c.last == nullptr) {
      EXPECT_TRUE(!events.empty() && events.back().starts_with("binary ")) << c.what;
    } else {
      // The message is built only on failure, when the list may be empty, so back() is guarded
      // there too.
      EXPECT_TRUE(!events.empty() && events.back() == c.last) << c.what << ": " << (events.empty() ? "" : events.back());
    }
  }
  // The mirror of the first case: masking is an error in the direction from server to client.
  EXPECT_EQ(Events(ws::Role::Client, ws::EncodeFrame(Opcode::Binary, "x", true, kMask)),
            std::vector<std::string>{"error 1002"})
      << "a server's frames are not masked";
}

TEST(WebSocketFrames, Utf8IsCheckedStrictly) {
  // Covers characters of one, three and four bytes.
  EXPECT_TRUE(ws::ValidUtf8("卫星 ok \xF0\x9F\x9B\xB0"));
  // In order: two overlong forms, the surrogate U+D800, U+110000 just past the last code point, a
  // three-byte character cut short, a lone continuation byte, and a byte that never occurs in
  // UTF-8.
  for (const char* bad : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE5\x8D", "\x80", "\xFF"})
    EXPECT_FALSE(ws::ValidUtf8(bad)) << ::testing::PrintToString(std::string(bad));
  // A close reason is cut before a character, never inside one.
  const std::string close = ws::EncodeClose(1000, std::string(122, 'a') + "卫");
  // A control frame holds at most 125 bytes, so 123 remain after the code. 122 letters plus a
  // three-byte character make 125, and the whole character goes: 2 header bytes, 2 of code and 122
  // letters, with no mask.
  EXPECT_EQ(close.size(), 2u + 2 + 122);
}

}  // namespace websockettest
