/*
 * Builds and parses the bytes of a WebSocket link, holding state only in the two readers. In the
 * handshake, ParseUpgrade checks a head whose end HeadEnd found, and the caller answers with
 * AcceptResponse or Refusal according to the status. After it, EncodeFrame and EncodeClose write
 * frames, while MessageReader::Next pulls frames from its FrameReader and joins fragments into
 * events. Bytes go in through Append, and Next is then called until it returns none. Handshake
 * faults come back as a status, frame faults as a thrown ProtocolError.
 */
#include "net/WebSocket.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace vantaro::websocket {
namespace {

constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The cast keeps bytes above 0x7F from reaching tolower as negative values, which is undefined.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The sizes are compared first because this form of std::equal reads as many characters of `b` as
// `a` has.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a comma-separated header value names `token` (any case).
bool HasToken(std::string_view list, std::string_view token) {
  // For "keep-alive, Upgrade" the first pass compares "keep-alive", the second " Upgrade" with its
  // space trimmed. With no comma left, substr takes the whole rest and the loop ends after it.
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (SameText(Trimmed(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// The characters HTTP allows in a header name. Space is not among them, so ParseUpgrade refuses
// "Host : x" as well as a continued line that begins with a space.
bool TokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view StatusText(int status) {
  switch (status) {
    case 101: return "Switching Protocols";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return status >= 500 ? "Server Error" : "Client Error";
  }
}

// Path, key and origin stay empty in a refusal; only the last lines of ParseUpgrade set status
// 101.
Upgrade Refused(int status, std::string reason) {
  Upgrade u;
  u.status = status;
  u.reason = std::move(reason);
  return u;
}

// XOR with the same key undoes itself, so this both masks and unmasks. The key repeats every four
// bytes, counted from the start of the payload, so `data` must point at its first byte.
void Unmask(char* data, size_t size, const uint8_t* key) {
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(static_cast<uint8_t>(data[i]) ^ key[i & 3]);
}

bool ValidCloseCode(uint16_t code) {
  // Codes a peer may send: the defined ones (1004 to 1006 and 1015 are reserved, never sent) and
  // the ranges for libraries and applications.
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

std::string AcceptKey(std::string_view key) {
  const std::string input = std::string(key) + std::string(kGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    throw std::runtime_error("SHA-1 is not available");
  // Base64 turns each 3 bytes, or part of 3, into 4 characters, and EVP_EncodeBlock adds a
  // terminating zero that its result does not count. The 20 bytes of SHA-1 give 28 characters.
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
}

bool ValidKey(std::string_view key) {
  // 16 bytes are five groups of three and one byte over: 20 characters, then 2 more and "==".
  if (key.size() != 24 || key.substr(22) != "==") return false;
  return std::all_of(key.begin(), key.begin() + 22, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
  });
}

std::optional<size_t> HeadEnd(std::string_view bytes) {
  const size_t at = bytes.find("\r\n\r\n");
  if (at == std::string_view::npos) return std::nullopt;
  // Counts the four bytes of the blank line in: for "GET / HTTP/1.1\r\n\r\n" the match is at 14
  // and the result is 18.
  return at + 4;
}

Upgrade ParseUpgrade(std::string_view head) {
  const size_t lineEnd = head.find("\r\n");
  if (lineEnd == std::string_view::npos) return Refused(400, "the request has no request line");
  // "GET /path HTTP/1.1"
  const std::string_view line = head.substr(0, lineEnd);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // Exactly two spaces are accepted. A missing first space makes sp2 npos as well, so one test
  // covers both.
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return Refused(400, "malformed request line");
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (version.size() != 8 || !version.starts_with("HTTP/") || !std::isdigit(static_cast<unsigned char>(version[5])) ||
      version[6] != '.' || !std::isdigit(static_cast<unsigned char>(version[7])))
    return Refused(400, "malformed request line");
  // Comparing as text is enough here, since the check above fixed the form to one digit, a dot and
  // one digit: "HTTP/1.0" sorts below "HTTP/1.1", and "HTTP/2.0" above it.
  if (version < "HTTP/1.1") return Refused(400, "a WebSocket needs HTTP/1.1");
  if (target.empty() || target.front() != '/') return Refused(400, "the request target must be a path");

  // Host, key and origin keep the last value seen and a count, so that repeats can be refused once
  // all fields are read.
  std::string host, upgrade, connection, wsVersion, key;
  std::optional<std::string> origin;
  int keys = 0, origins = 0, hosts = 0;
  std::string_view rest = head.substr(lineEnd + 2);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (field.empty()) break;  // the blank line
    const size_t colon = field.find(':');
    const std::string_view name = field.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), TokenChar))
      return Refused(400, "malformed header line");
    const std::string value(Trimmed(field.substr(colon + 1)));
    // Repeated list headers are joined with commas, as HTTP treats them. Two version headers of
    // "13" become "13,13", which the exact comparison below then refuses.
    auto joined = [&](std::string& into) { into += (into.empty() ? "" : ",") + value; };
    if (SameText(name, "Host")) {
      host = value;
      ++hosts;
    } else if (SameText(name, "Upgrade")) {
      joined(upgrade);
    } else if (SameText(name, "Connection")) {
      joined(connection);
    } else if (SameText(name, "Sec-WebSocket-Version")) {
      joined(wsVersion);
    } else if (SameText(name, "Sec-WebSocket-Key")) {
      key = value;
      ++keys;
    } else if (SameText(name, "Origin")) {
      origin = value;
      ++origins;
    }
  }
  // The order decides which status wins: a POST without upgrade headers gets 405, and a plain GET
  // gets 426 even when its Host is missing. Malformed lines were already refused with 400 in the
  // loop.
  if (method != "GET") return Refused(405, "a WebSocket opens with GET");
  if (!HasToken(upgrade, "websocket") || !HasToken(connection, "Upgrade"))
    return Refused(426, "this is a WebSocket endpoint: the request must upgrade to websocket");
  if (hosts != 1 || host.empty()) return Refused(400, "the request needs one Host header");
  if (wsVersion != "13") return Refused(400, "Sec-WebSocket-Version must be 13");
  if (keys != 1 || !ValidKey(key)) return Refused(400, "the request needs one Sec-WebSocket-Key of 16 bytes in Base64");
  if (origins > 1) return Refused(400, "the request has more than one Origin");
  Upgrade u;
  u.status = 101;
  u.path = target;
  u.key = std::move(key);
  u.origin = std::move(origin);
  return u;
}

std::string AcceptResponse(std::string_view key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         AcceptKey(key) + "\r\n\r\n";
}

std::string Refusal(int status, std::string_view reason) {
  // The body ends in a newline, which Content-Length below counts too.
  const std::string body = std::string(reason) + "\n";
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(StatusText(status)) + "\r\n";
  if (status == 400 || status == 426) out += "Sec-WebSocket-Version: 13\r\n";
  // HTTP expects a 426 to name the protocol to upgrade to, and a 405 to list the allowed methods.
  if (status == 426) out += "Upgrade: websocket\r\n";
  if (status == 405) out += "Allow: GET\r\n";
  out += "Connection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
  return out;
}

// The arguments go in as given. For ParseUpgrade to accept the result, `path` must start with "/"
// and `key` must pass ValidKey.
std::string UpgradeRequest(std::string_view host, std::string_view path, std::string_view key,
                           std::optional<std::string_view> origin) {
  std::string out = "GET " + std::string(path) + " HTTP/1.1\r\nHost: " + std::string(host) +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + std::string(key) +
                    "\r\nSec-WebSocket-Version: 13\r\n";
  if (origin) out += "Origin: " + std::string(*origin) + "\r\n";
  return out + "\r\n";
}

std::string EncodeFrame(Opcode opcode, std::string_view payload, bool fin, const std::optional<MaskKey>& mask) {
  std::string out;
  // 14 is the longest header: 2 bytes, 8 of extended length and 4 of mask key.
  out.reserve(payload.size() + 14);
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | static_cast<uint8_t>(opcode)));
  const uint8_t maskBit = mask ? 0x80 : 0;
  const uint64_t n = payload.size();
  // The shortest length form that fits is used, high byte first. 125 fits in the second byte
  // itself; 300 is written as 126, 0x01, 0x2C; 65536 needs 127 and eight bytes.
  if (n < 126) {
    out.push_back(static_cast<char>(maskBit | n));
  } else if (n <= 0xFFFF) {
    out.push_back(static_cast<char>(maskBit | 126));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n & 0xFF));
  } else {
    out.push_back(static_cast<char>(maskBit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  if (!mask) return out.append(payload);
  out.append(reinterpret_cast<const char*>(mask->data()), 4);
  const size_t at = out.size();
  out.append(payload);
  // Masks the copy in `out`, so the caller's payload stays as it was.
  Unmask(out.data() + at, payload.size(), mask->data());
  return out;
}

std::string EncodeClose(uint16_t code, std::string_view reason, const std::optional<MaskKey>& mask) {
  std::string payload;
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xFF));
  // Cut the reason before a character, not inside one.
  size_t keep = std::min<size_t>(reason.size(), 123);
  // reason[keep] is the first byte dropped. If it continues a character, the cut moves back to
  // that character's first byte: with a 3-byte character at 122 to 124, keep goes from 123 to 122.
  // The limit of 123 is the 125 bytes of a control frame less the 2 of the code.
  if (keep < reason.size())
    while (keep > 0 && (static_cast<uint8_t>(reason[keep]) & 0xC0) == 0x80) --keep;
  payload.append(reason.substr(0, keep));
  return EncodeFrame(Opcode::Close, payload, true, mask);
}

// Waiting until about half the buffer is handed out keeps the cost low: an erase then moves
// roughly no more bytes than it drops, instead of shifting the rest after every frame.
void FrameReader::Append(const char* data, size_t size) {
  // Drop what was handed out before the buffer grows.
  if (head_ > 0 && head_ >= buffer_.size() / 2) {
    buffer_.erase(0, head_);
    head_ = 0;
  }
  buffer_.append(data, size);
}

// Reads one frame at head_, which moves only when the frame is whole; until then each call parses
// the header afresh. A masked text frame starting 0x81 0x85 has FIN, opcode 1 and length 5, so its
// header takes 6 bytes and the frame 11.
std::optional<Frame> FrameReader::Next() {
  const size_t have = buffer_.size() - head_;
  if (have < 2) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data() + head_);
  const bool fin = (p[0] & 0x80) != 0;
  const uint8_t opcode = p[0] & 0x0F;
  const bool masked = (p[1] & 0x80) != 0;
  if ((p[0] & 0x70) != 0) throw ProtocolError(kProtocolError, "reserved bits set with no extension agreed");
  const bool control = (opcode & 0x08) != 0;
  if (!(opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA)))
    throw ProtocolError(kProtocolError, "unknown opcode " + std::to_string(opcode));
  if (role_ == Role::Server && !masked) throw ProtocolError(kProtocolError, "a client's frame must be masked");
  if (role_ == Role::Client && masked) throw ProtocolError(kProtocolError, "a server's frame must not be masked");
  size_t headerSize = 2;
  uint64_t length = p[1] & 0x7F;
  if (length == 126) {
    headerSize = 4;
    if (have < headerSize) return std::nullopt;
    length = (uint64_t{p[2]} << 8) | p[3];
  } else if (length == 127) {
    headerSize = 10;
    if (have < headerSize) return std::nullopt;
    length = 0;
    for (int i = 2; i < 10; ++i) length = (length << 8) | p[i];
    if (length >> 63) throw ProtocolError(kProtocolError, "a frame length with its top bit set");
  }
  if (control && (!fin || length > 125))
    throw ProtocolError(kProtocolError, "a control frame must be whole and at most 125 bytes");
  // Checked before waiting for the payload, so an oversized frame fails on its header instead of
  // being buffered first.
  if (length > max_)
    throw ProtocolError(kMessageTooBig, "a frame of " + std::to_string(length) + " bytes exceeds the limit of " +
                                            std::to_string(max_) + " bytes");
  const size_t maskAt = headerSize;
  if (masked) headerSize += 4;
  // The first test keeps the subtraction from wrapping below zero. Comparing what remains, instead
  // of adding header and length, avoids overflow and proves that `length` fits in size_t for the
  // casts below.
  if (have < headerSize || have - headerSize < length) return std::nullopt;
  Frame frame;
  frame.fin = fin;
  frame.opcode = static_cast<Opcode>(opcode);
  frame.payload.assign(buffer_, head_ + headerSize, static_cast<size_t>(length));
  // `p` points into buffer_, so the key must be used before the buffer is cleared below.
  if (masked) Unmask(frame.payload.data(), frame.payload.size(), p + maskAt);
  head_ += headerSize + static_cast<size_t>(length);
  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  }
  return frame;
}

// Control frames return from inside the switch and leave partial_ alone, so a ping between two
// fragments does not disturb the message. Data frames fall through to the FIN test, and the loop
// goes on until a message is complete or the frames run out.
std::optional<Event> MessageReader::Next() {
  while (std::optional<Frame> frame = frames_.Next()) {
    Event event;
    switch (frame->opcode) {
      case Opcode::Ping:
        event.kind = Event::Kind::Ping;
        event.payload = std::move(frame->payload);
        return event;
      case Opcode::Pong:
        event.kind = Event::Kind::Pong;
        event.payload = std::move(frame->payload);
        return event;
      case Opcode::Close: {
        const std::string& p = frame->payload;
        event.kind = Event::Kind::Close;
        if (p.size() == 1) throw ProtocolError(kProtocolError, "a close frame with a 1-byte payload");
        // An empty payload is allowed and leaves closeCode at 0. Otherwise the first two bytes are
        // the code, high byte first: 0x03 0xE8 is 1000.
        if (p.size() >= 2) {
          event.closeCode = static_cast<uint16_t>((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]));
          if (!ValidCloseCode(event.closeCode))
            throw ProtocolError(kProtocolError, "close code " + std::to_string(event.closeCode) + " may not be sent");
          event.closeReason = p.substr(2);
          if (!ValidUtf8(event.closeReason)) throw ProtocolError(kInvalidPayload, "a close reason that is not UTF-8");
        }
        return event;
      }
      case Opcode::Text:
      case Opcode::Binary:
        if (inMessage_) throw ProtocolError(kProtocolError, "a new message inside a fragmented one");
        partialType_ = frame->opcode;
        // Needs no size check, because frames_ was built with the same limit and has already
        // applied it to this frame.
        partial_ = std::move(frame->payload);
        inMessage_ = true;
        break;
      case Opcode::Continuation:
        if (!inMessage_) throw ProtocolError(kProtocolError, "a continuation frame with no message begun");
        // partial_ never exceeds max_, so the subtraction cannot wrap. With a limit of 100 and 60
        // bytes held, a fragment of 40 passes and one of 41 throws.
        if (frame->payload.size() > max_ - partial_.size())
          throw ProtocolError(kMessageTooBig, "a message of more than " + std::to_string(max_) + " bytes");
        partial_ += frame->payload;
        break;
    }
    if (!frame->fin) continue;
    inMessage_ = false;
    event.kind = Event::Kind::Message;
    event.type = partialType_;
    event.payload = std::move(partial_);
    // A moved-from string has an unspecified value, so it is emptied explicitly; pending() counts
    // its size.
    partial_.clear();
    // Checked only on the joined message, since a fragment may end in the middle of a character.
    if (event.type == Opcode::Text && !ValidUtf8(event.payload))
      throw ProtocolError(kInvalidPayload, "a text message that is not UTF-8");
    return event;
  }
  return std::nullopt;
}

bool ValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp, min;
    // The lead byte gives the number of bytes that follow and the top bits of the code point;
    // `min` is the smallest code point that needs this length. 0xE2 0x82 0xAC builds 0x2, 0x82,
    // then 0x20AC.
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
    else return false;
    // n - i counts the lead byte too, so it must be greater than `extra`; this keeps the loop
    // below inside the text.
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The `min` test catches overlong forms: 0xC0 0x80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace vantaro::websocket
