#pragma once
// The long connection's frames, as the app and the development server's message server both speak
// them: a 4-byte little-endian length, then that many bytes of text. A length of 0 is an empty
// frame; a negative length, or one over the reader's limit, ends the connection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantaro::frames {

// The frame of `body` (at most INT32_MAX bytes; std::length_error beyond).
std::string Encode(std::string_view body);

class FrameError : public std::runtime_error {
 public:
  FrameError(const std::string& what, int32_t length) : std::runtime_error(what), length_(length) {}
  int32_t length() const noexcept { return length_; }

 private:
  int32_t length_;
};

// Takes bytes as they arrive, in pieces of any size, and hands out whole frames in order.
class Decoder {
 public:
  explicit Decoder(int32_t maxFrameBytes) : max_(maxFrameBytes) {}

  void Append(const char* data, size_t size);
  // Room for `size` more bytes at the end, for a read straight into the buffer; Commit(n) then
  // keeps the n that arrived (the rest of the room is dropped).
  char* Reserve(size_t size);
  void Commit(size_t size);
  // The body of the next whole frame, or none until more bytes arrive. Throws FrameError for a
  // length that is negative ("invalid frame length -1") or over the limit ("frame length 9 exceeds
  // the limit of 8 bytes"); the decoder is of no further use then.
  std::optional<std::string> Next();
  // Hands the body of every whole frame to `take(std::string_view)`, in order and without a copy
  // (a view lasts until the next Append or Reserve). Throws FrameError as Next does, after the
  // frames before the bad length have been handed out.
  template <class Take>
  void ForEach(Take&& take) {
    while (std::optional<std::string_view> body = NextView()) take(*body);
  }
  // Bytes received and not yet handed out in a frame.
  size_t pending() const noexcept { return size_ - head_; }

 private:
  std::optional<std::string_view> NextView();
  void Compact();
  // Room for `more` bytes after size_, keeping what is there; the new room is not cleared.
  void Grow(size_t more);

  // A plain buffer rather than a string: a read's room is reserved whole and mostly not filled,
  // and clearing it would cost more than the read.
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t head_ = 0;
  size_t reservedAt_ = 0;
  int32_t max_;
};

}  // namespace vantaro::frames
