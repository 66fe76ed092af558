#include "net/FrameCodec.h"

#include <algorithm>
#include <limits>

namespace vantaro::frames {

std::string Encode(std::string_view body) {
  if (body.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("a frame holds at most 2147483647 bytes");
  const auto n = static_cast<uint32_t>(body.size());
  std::string frame;
  frame.reserve(4 + body.size());
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  frame.append(body);
  return frame;
}

void Decoder::Compact() {
  // What was handed out goes once it is most of the buffer, so appending stays linear.
  if (head_ > 0 && head_ * 2 >= buffer_.size()) {
    buffer_.erase(0, head_);
    head_ = 0;
  }
}

void Decoder::Append(const char* data, size_t size) {
  Compact();
  buffer_.append(data, size);
}

char* Decoder::Reserve(size_t size) {
  Compact();
  reservedAt_ = buffer_.size();
  buffer_.resize(reservedAt_ + size);
  return buffer_.data() + reservedAt_;
}

void Decoder::Commit(size_t size) { buffer_.resize(std::min(buffer_.size(), reservedAt_ + size)); }

std::optional<std::string_view> Decoder::NextView() {
  if (pending() < 4) return std::nullopt;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(buffer_[head_ + i])) << (8 * i);
  const auto length = static_cast<int32_t>(n);
  if (length < 0) throw FrameError("invalid frame length " + std::to_string(length), length);
  if (length > max_) {
    throw FrameError("frame length " + std::to_string(length) + " exceeds the limit of " + std::to_string(max_) +
                         " bytes",
                     length);
  }
  if (pending() - 4 < static_cast<size_t>(length)) return std::nullopt;
  const std::string_view body(buffer_.data() + head_ + 4, static_cast<size_t>(length));
  head_ += 4 + static_cast<size_t>(length);
  return body;
}

std::optional<std::string> Decoder::Next() {
  if (std::optional<std::string_view> body = NextView()) return std::string(*body);
  return std::nullopt;
}

}  // namespace vantaro::frames
