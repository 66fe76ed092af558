// The long connection's frame decoder, which both the app's receive worker and the development
// server's message server use, fed bytes in the pieces a socket might deliver (read straight into
// the decoder's buffer, frames handed out as views, as the receive worker does). The first byte
// seeds the piece sizes, the rest is the stream. Decoding in pieces must give exactly the frames
// (and the error, at the same point) that decoding the whole stream at once gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/FrameCodec.h"

namespace {

constexpr int32_t kLimit = 4096;

struct Outcome {
  std::vector<std::string> frames;
  std::optional<int32_t> badLength;
  size_t pending = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome Decode(const uint8_t* data, size_t size, uint32_t seed) {
  Outcome out;
  vantaro::frames::Decoder decoder(kLimit);
  size_t at = 0;
  while (at < size) {
    size_t piece = size - at;
    if (seed != 0) {
      seed = seed * 1103515245u + 12345u;
      piece = std::min<size_t>(piece, 1 + (seed >> 16) % 64);
    }
    // The whole stream through Append and Next; pieces as the receive worker reads them: straight
    // into reserved room (more than arrives), frames handed out as views.
    if (seed == 0) {
      decoder.Append(reinterpret_cast<const char*>(data + at), piece);
    } else {
      char* into = decoder.Reserve(piece + (seed >> 8) % 32);
      std::copy_n(data + at, piece, into);
      decoder.Commit(piece);
    }
    at += piece;
    try {
      if (seed == 0) {
        while (std::optional<std::string> frame = decoder.Next()) out.frames.push_back(std::move(*frame));
      } else {
        decoder.ForEach([&](std::string_view body) { out.frames.emplace_back(body); });
      }
    } catch (const vantaro::frames::FrameError& e) {
      out.badLength = e.length();
      return out;
    }
  }
  out.pending = decoder.pending();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t seed = data[0] | 1u;
  const Outcome whole = Decode(data + 1, size - 1, 0);
  const Outcome pieces = Decode(data + 1, size - 1, seed);
  if (!(whole == pieces)) std::abort();
  // What decodes encodes back to the same bytes.
  std::string again;
  for (const std::string& frame : whole.frames) again += vantaro::frames::Encode(frame);
  if (again.compare(0, again.size(), reinterpret_cast<const char*>(data + 1), again.size()) != 0) std::abort();
  return 0;
}
