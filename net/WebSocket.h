#pragma once
// WebSocket (RFC 6455) on the byte level, for both ends: the opening handshake (the key and its
// answer, the server's check of a request), frames to bytes and bytes back to frames and whole
// messages, with the protocol's checks. No sockets here: the development server's relay and the
// tests of the browser's transport feed it what they read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantaro::websocket {

enum class Opcode : uint8_t { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

// Status codes of a close frame.
inline constexpr uint16_t kNormalClosure = 1000;
inline constexpr uint16_t kGoingAway = 1001;
inline constexpr uint16_t kProtocolError = 1002;
inline constexpr uint16_t kUnsupportedData = 1003;
inline constexpr uint16_t kInvalidPayload = 1007;
inline constexpr uint16_t kMessageTooBig = 1009;
inline constexpr uint16_t kInternalError = 1011;

// ---- Opening handshake ----

// Sec-WebSocket-Accept for a Sec-WebSocket-Key: Base64 of the SHA-1 of the key and the protocol's GUID.
std::string AcceptKey(std::string_view key);
// Whether `key` is Base64 of 16 bytes (24 characters ending in "==").
bool ValidKey(std::string_view key);

// The offset just past the blank line that ends an HTTP head in `bytes`, or none while it has not
// all arrived.
std::optional<size_t> HeadEnd(std::string_view bytes);

// A server's reading of an opening handshake.
struct Upgrade {
  int status = 0;       // 101: a valid request; otherwise the HTTP status to refuse it with
  std::string reason;   // why it was refused ("Sec-WebSocket-Version must be 13")
  std::string path;     // the request target ("/")
  std::string key;      // Sec-WebSocket-Key
  std::optional<std::string> origin;  // Origin, when the request has one (browsers always send it)
};
// Checks an HTTP request head (through its blank line): GET of HTTP/1.1 or later, Host, Upgrade
// naming "websocket", Connection naming "Upgrade", Sec-WebSocket-Version 13 and a valid key. A
// request that is not an upgrade gets 426, a method other than GET 405, anything else wrong 400.
// Whether the origin is acceptable is the caller's decision.
Upgrade ParseUpgrade(std::string_view head);
// The server's 101 answer to a valid request with `key`.
std::string AcceptResponse(std::string_view key);
// A refusal that ends the connection: the status line, the headers the status calls for (the
// supported version with 400 and 426), and `reason` as a plain-text body.
std::string Refusal(int status, std::string_view reason);
// A client's opening handshake.
std::string UpgradeRequest(std::string_view host, std::string_view path, std::string_view key,
                           std::optional<std::string_view> origin);

// ---- Frames ----

using MaskKey = std::array<uint8_t, 4>;

// One frame: FIN, the opcode and the payload; a client's frames are masked with `mask`, a
// server's are not.
std::string EncodeFrame(Opcode opcode, std::string_view payload, bool fin = true,
                        const std::optional<MaskKey>& mask = std::nullopt);
// A close frame with a status code (and an optional reason of at most 123 bytes, cut there).
std::string EncodeClose(uint16_t code, std::string_view reason = {}, const std::optional<MaskKey>& mask = std::nullopt);

// A breach of the protocol by the peer; `code` is the status to close the connection with.
class ProtocolError : public std::runtime_error {
 public:
  ProtocolError(uint16_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
  uint16_t code() const noexcept { return code_; }

 private:
  uint16_t code_;
};

// Whose frames a reader takes: a server reads a client's frames, which must be masked; a client
// reads a server's, which must not be.
enum class Role { Server, Client };

struct Frame {
  bool fin = true;
  Opcode opcode = Opcode::Binary;
  std::string payload;  // unmasked
};

// Bytes in, in pieces of any size; whole frames out. Each header is checked as soon as it is
// whole, before its payload arrives: reserved bits (no extension is agreed), unknown opcodes,
// fragmented or long (over 125 bytes) control frames and the masking rule of the role give
// kProtocolError, a payload over the limit kMessageTooBig. The reader is of no use after an error.
class FrameReader {
 public:
  FrameReader(Role role, uint64_t maxPayloadBytes) : role_(role), max_(maxPayloadBytes) {}
  void Append(const char* data, size_t size);
  // The next whole frame, or none until more bytes arrive; throws ProtocolError.
  std::optional<Frame> Next();
  // Bytes received and not yet handed out in a frame.
  size_t pending() const noexcept { return buffer_.size() - head_; }

 private:
  Role role_;
  uint64_t max_;
  std::string buffer_;
  size_t head_ = 0;
};

// What a reader hands out: a whole message (fragments joined), or a control frame.
struct Event {
  enum class Kind { Message, Ping, Pong, Close };
  Kind kind = Kind::Message;
  Opcode type = Opcode::Binary;  // of a message: Text or Binary
  std::string payload;           // a message's or a ping's or pong's bytes
  uint16_t closeCode = 0;        // of a close: the peer's code, 0 when it gave none
  std::string closeReason;
};

// Frames to messages. On top of FrameReader's checks: a continuation without a message begun, or
// a new message inside a fragmented one, and malformed close frames give kProtocolError; text that
// is not UTF-8 kInvalidPayload; a message whose fragments together exceed the limit kMessageTooBig
// (as soon as they do). Control frames between the fragments of a message come out at once.
class MessageReader {
 public:
  MessageReader(Role role, uint64_t maxMessageBytes) : frames_(role, maxMessageBytes), max_(maxMessageBytes) {}
  void Append(const char* data, size_t size) { frames_.Append(data, size); }
  // The next message or control frame, or none until more bytes arrive; throws ProtocolError.
  std::optional<Event> Next();
  // Bytes received and not yet handed out, the fragments of an unfinished message included.
  size_t pending() const noexcept { return frames_.pending() + partial_.size(); }

 private:
  FrameReader frames_;
  uint64_t max_;
  bool inMessage_ = false;
  Opcode partialType_ = Opcode::Binary;
  std::string partial_;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool ValidUtf8(std::string_view text);

}  // namespace vantaro::websocket
