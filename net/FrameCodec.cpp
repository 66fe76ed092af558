/*
 * Turns text into length-prefixed frames and cuts a received byte stream back into them. Append,
 * or Reserve followed by Commit, adds bytes at size_, while NextView reads from head_ and moves it
 * past each whole frame. Consumed bytes stay in place until a later Append or Reserve compacts or
 * regrows the buffer, which is what ends the life of earlier views.
 */
#include "net/FrameCodec.h"

#include <algorithm>
#include <cstring>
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
  if (head_ > 0 && head_ * 2 >= size_) {
    std::memmove(buffer_.get(), buffer_.get() + head_, size_ - head_);
    size_ -= head_;
    head_ = 0;
  }
}

void Decoder::Grow(size_t more) {
  if (capacity_ - size_ >= more) return;
  const size_t needed = size_ + more;
  // Doubling spreads the copying over many small appends: a full 8-byte buffer that needs 1 more
  // grows to 16, not 9.
  const size_t capacity = std::max(needed, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void Decoder::Append(const char* data, size_t size) {
  Compact();
  Grow(size);
  if (size > 0) std::memcpy(buffer_.get() + size_, data, size);
  size_ += size;
}

char* Decoder::Reserve(size_t size) {
  Compact();
  Grow(size);
  reservedAt_ = size_;
  size_ += size;
  return buffer_.get() + reservedAt_;
}

// Reserve already counted the whole room in size_, so this lowers it: 100 held, 50 reserved and 20
// arrived gives 120. The minimum keeps a larger count from raising it.
void Decoder::Commit(size_t size) { size_ = std::min(size_, reservedAt_ + size); }

std::optional<std::string_view> Decoder::NextView() {
  if (pending() < 4) return std::nullopt;
  uint32_t n = 0;
  // Without the uint8_t cast, a signed char of 0x80 or more would sign-extend into the higher
  // bytes.
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(buffer_[head_ + i])) << (8 * i);
  const auto length = static_cast<int32_t>(n);
  if (length < 0) throw FrameError("invalid frame length " + std::to_string(length), length);
  if (length > max_) {
    throw FrameError("frame length " + std::to_string(length) + " exceeds the limit of " + std::to_string(max_) +
                         " bytes",
                     length);
  }
  // head_ has not moved yet, so a partial frame is read again from its length on the next call.
  if (pending() - 4 < static_cast<size_t>(length)) return std::nullopt;
  const std::string_view body(buffer_.get() + head_ + 4, static_cast<size_t>(length));
  head_ += 4 + static_cast<size_t>(length);
  return body;
}

std::optional<std::string> Decoder::Next() {
  if (std::optional<std::string_view> body = NextView()) return std::string(*body);
  return std::nullopt;
}

}  // namespace vantaro::frames
