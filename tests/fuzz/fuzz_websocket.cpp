// The WebSocket framing the development server's relay reads from pages (and a client reads from
// a server): the opening handshake's check and the frame and message reader. The first byte picks
// the reader (bit 0: the handshake; bit 1: the client's role) and seeds the piece sizes; the rest
// is the stream. Reading in pieces must give exactly the events (and the error, with its close
// code) that reading the whole stream at once gives, and what was read encodes back to frames
// that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/WebSocket.h"

namespace {

namespace ws = vantaro::websocket;

constexpr uint64_t kLimit = 4096;

struct Outcome {
  std::vector<ws::Event> events;
  int error = 0;  // the close code of the breach, 0 for none
};

bool Same(const Outcome& a, const Outcome& b) {
  if (a.error != b.error || a.events.size() != b.events.size()) return false;
  for (size_t i = 0; i < a.events.size(); ++i) {
    const ws::Event &x = a.events[i], &y = b.events[i];
    if (x.kind != y.kind || x.type != y.type || x.payload != y.payload || x.closeCode != y.closeCode ||
        x.closeReason != y.closeReason)
      return false;
  }
  return true;
}

Outcome Read(ws::Role role, std::string_view stream, uint32_t seed) {
  Outcome out;
  ws::MessageReader reader(role, kLimit);
  size_t at = 0;
  try {
    while (at < stream.size()) {
      size_t piece = stream.size() - at;
      if (seed != 0) {
        seed = seed * 1103515245u + 12345u;
        piece = std::min<size_t>(piece, 1 + (seed >> 16) % 32);
      }
      reader.Append(stream.data() + at, piece);
      at += piece;
      while (std::optional<ws::Event> e = reader.Next()) out.events.push_back(std::move(*e));
    }
  } catch (const ws::ProtocolError& e) {
    out.error = e.code();
    if (e.code() != ws::kProtocolError && e.code() != ws::kInvalidPayload && e.code() != ws::kMessageTooBig) std::abort();
  }
  return out;
}

// The events as the other end would have sent them.
std::string Encoded(ws::Role role, const std::vector<ws::Event>& events) {
  const std::optional<ws::MaskKey> mask =
      role == ws::Role::Server ? std::optional<ws::MaskKey>(ws::MaskKey{1, 2, 3, 4}) : std::nullopt;
  std::string out;
  for (const ws::Event& e : events) {
    switch (e.kind) {
      case ws::Event::Kind::Message: out += ws::EncodeFrame(e.type, e.payload, true, mask); break;
      case ws::Event::Kind::Ping: out += ws::EncodeFrame(ws::Opcode::Ping, e.payload, true, mask); break;
      case ws::Event::Kind::Pong: out += ws::EncodeFrame(ws::Opcode::Pong, e.payload, true, mask); break;
      case ws::Event::Kind::Close:
        out += e.closeCode ? ws::EncodeClose(e.closeCode, e.closeReason, mask) : ws::EncodeFrame(ws::Opcode::Close, "", true, mask);
        break;
    }
  }
  return out;
}

void Handshake(std::string_view stream) {
  const std::optional<size_t> end = ws::HeadEnd(stream);
  const ws::Upgrade u = ws::ParseUpgrade(stream.substr(0, end.value_or(stream.size())));
  if (u.status != 101) {
    if (u.status < 400 || u.status > 499 || u.reason.empty()) std::abort();
    return;
  }
  if (!ws::ValidKey(u.key) || ws::AcceptKey(u.key).size() != 28 || u.path.empty() || u.path[0] != '/') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    Handshake(stream);
    return 0;
  }
  const ws::Role role = (data[0] & 2) ? ws::Role::Client : ws::Role::Server;
  const Outcome whole = Read(role, stream, 0);
  const Outcome pieces = Read(role, stream, data[0] | 1u);
  if (!Same(whole, pieces)) std::abort();
  const Outcome again = Read(role, Encoded(role, whole.events), 0);
  if (again.error != 0 || !Same(Outcome{whole.events, 0}, again)) std::abort();
  return 0;
}
