/*
 * Checks the framing of a byte stream: Encode puts a four-byte little-endian length before the
 * body, and Decoder returns the bodies however the bytes are cut up. Bytes enter through Append,
 * or through Reserve, a direct write and Commit; frames leave one at a time through Next or as
 * views through ForEach. A length that is negative or above the decoder's limit throws FrameError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "net/FrameCodec.h"

namespace {

using vantaro::frames::Decoder;
using vantaro::frames::Encode;
using vantaro::frames::FrameError;

// Takes out all complete frames after each piece, as a receiver would, and requires that no byte
// is left over at the end.
std::vector<std::string> DecodeInPieces(const std::string& stream, size_t piece, int32_t limit = 1 << 20) {
  Decoder decoder(limit);
  std::vector<std::string> out;
  for (size_t i = 0; i < stream.size(); i += piece) {
    decoder.Append(stream.data() + i, std::min(piece, stream.size() - i));
    while (auto frame = decoder.Next()) out.push_back(*frame);
  }
  EXPECT_EQ(decoder.pending(), 0u);
  return out;
}

TEST(FrameCodec, FramesComeOutWholeAndInOrderHoweverTheBytesArrive) {
  // The empty body is a frame of its own, four zero bytes long, and 70000 needs a third byte of
  // the length.
  const std::vector<std::string> sent = {"hello", "", "@", std::string(70000, 'x'), "卫星"};
  std::string stream;
  for (const std::string& s : sent) stream += Encode(s);
  // The size 6 is given because the literal contains zero bytes, and the literal is split so that
  // "ab" is not read as part of the hex escape before it.
  EXPECT_EQ(Encode("ab"), std::string("\x02\x00\x00\x00" "ab", 6));
  // Pieces of 1 and 3 bytes cut through the length field itself.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{4096}, stream.size()}) {
    EXPECT_EQ(DecodeInPieces(stream, piece), sent) << "pieces of " << piece;
  }
}

TEST(FrameCodec, ReadsStraightIntoTheBufferGiveTheSameFrames) {
  // As the receive worker reads: room reserved for more than arrives, views handed out per read.
  const std::vector<std::string> sent = {"a", std::string(5000, 'b'), "", "c"};
  std::string stream;
  for (const std::string& s : sent) stream += Encode(s);
  stream += std::string("\x10\x00\x00\x80", 4);  // a negative length after them
  Decoder decoder(1 << 16);
  std::vector<std::string> got;
  bool broken = false;
  for (size_t at = 0; at < stream.size() && !broken; at += 7) {
    const size_t n = std::min<size_t>(7, stream.size() - at);
    // Room for 64 bytes is reserved but at most 7 are committed; the rest must not count as
    // received. The pointer is fetched anew for each read.
    char* into = decoder.Reserve(64);
    std::copy_n(stream.data() + at, n, into);
    decoder.Commit(n);
    try {
      // The views are copied into strings at once, because they point into the decoder's buffer.
      decoder.ForEach([&](std::string_view body) { got.emplace_back(body); });
    } catch (const FrameError& e) {
      EXPECT_LT(e.length(), 0);
      broken = true;
    }
  }
  EXPECT_TRUE(broken);
  EXPECT_EQ(got, sent);  // everything before the broken length
}

TEST(FrameCodec, ABadLengthIsAnErrorNamingIt) {
  struct Case {
    std::string bytes;
    int32_t length;
    const char* message;
  } cases[] = {
      {std::string("\xff\xff\xff\xff", 4), -1, "invalid frame length -1"},
      {std::string("\x09\x00\x00\x00", 4), 9, "frame length 9 exceeds the limit of 8 bytes"},
  };
  for (const Case& c : cases) {
    Decoder decoder(8);
    // Just the four length bytes are given, so the error has to come from the length alone, before
    // any body arrives.
    decoder.Append(c.bytes.data(), c.bytes.size());
    try {
      (void)decoder.Next();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const FrameError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.length(), c.length);
    }
  }
  // A frame at the limit is fine, and an incomplete one waits.
  Decoder decoder(8);
  const std::string frame = Encode("12345678");
  // The frame is 4 + 8 = 12 bytes long, so 11 leave it one byte short.
  decoder.Append(frame.data(), 11);
  EXPECT_FALSE(decoder.Next());
  decoder.Append(frame.data() + 11, 1);
  EXPECT_EQ(decoder.Next(), "12345678");
}

}  // namespace
