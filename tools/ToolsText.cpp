// Tools: files, text, hashes and random values.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/math/ColorUtility.h"
#include "engine/text/Utf16.h"
#include "tools/Tools.h"

namespace vantaro {

namespace {

// Unicode spaces, not just the ASCII ones. Testing single UTF-16 units is enough, since none of
// these characters needs a surrogate pair.
bool IsWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Two digits per byte, high half first, with leading zeros kept: 0x0A gives "0a". GetGuid relies
// on this when it cuts the text at fixed positions.
std::string HexLower(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

// RAND_bytes returns 1 only on success. Throwing otherwise keeps callers from using a buffer that
// was never filled.
void CryptoRandom(void* out, int size) {
  if (RAND_bytes(static_cast<unsigned char*>(out), size) != 1) throw std::runtime_error("no cryptographic random source");
}

// UTF-16 or UTF-32 bytes (little or big endian) to UTF-8.
std::string DecodeWide(const std::string& bytes, size_t from, int unit, bool little) {
  std::u16string units;
  std::string out;
  if (unit == 2) {
    // An odd byte left at the end forms no unit and is dropped; the UTF-32 loop does the same with
    // up to three.
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      units.push_back(static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b)));
    }
    return engine::utf16::ToUtf8(units);
  }
  for (size_t i = from; i + 3 < bytes.size(); i += 4) {
    uint32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      // k counts from the lowest byte, which is stored first in little endian and last in big
      // endian: 00 00 00 41 read as big endian gives 0x41.
      const auto byte = static_cast<unsigned char>(bytes[i + (little ? k : 3 - k)]);
      cp |= static_cast<uint32_t>(byte) << (8 * k);
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      // Values beyond 0x10FFFF are no code points and become the replacement character.
      units.push_back(cp < 0x10000 ? static_cast<char16_t>(cp) : u'\xFFFD');
    }
  }
  return engine::utf16::ToUtf8(units);
}

}  // namespace

// The folder is created only when dir is given. It is joined to path without a separator, so one
// of the two must bring it: "a/" and "b.txt" give "a/b.txt".
void Tools::SaveTxt(const std::string& path, const std::string& content, const std::optional<std::string>& dir) {
  std::string file = path;
  if (dir) {
    engine::fs::CreateDirectories(*dir);
    file = *dir + path;
  }
  std::error_code ec;
  // A missing file is the normal case, so the error code is ignored. If path is a symbolic link,
  // the link is removed and its target isn't overwritten.
  std::filesystem::remove(file, ec);
  engine::fs::WriteText(file, content);
}

// Returns nullopt only when nothing is found at the path; an empty file gives an empty string, and
// a folder, an oversized or an unreadable file throws. A byte order mark selects the decoding and
// is dropped; without one the bytes are returned unchanged.
std::optional<std::string> Tools::ReadTxt(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (std::filesystem::exists(path, ec)) throw std::runtime_error("ReadTxt: '" + path + "' is not a file");
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    return std::runtime_error("ReadTxt: '" + path + "' is larger than " + std::to_string(kMaxTxtBytes) + " bytes");
  };
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxTxtBytes) throw tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("ReadTxt: cannot read '" + path + "'");
  std::string bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxTxtBytes) throw tooLarge();  // it grew while being read
  }
  if (in.bad()) throw std::runtime_error("ReadTxt: cannot read '" + path + "'");
  auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
  if (starts("\xEF\xBB\xBF")) return bytes.substr(3);
  // Must come before the UTF-16 test, because FF FE 00 00 also begins with FF FE. The explicit
  // length 4 keeps the zero bytes, at which a plain literal would end.
  if (starts(std::string_view("\xFF\xFE\0\0", 4))) return DecodeWide(bytes, 4, 4, true);
  if (starts(std::string_view("\0\0\xFE\xFF", 4))) return DecodeWide(bytes, 4, 4, false);
  if (starts("\xFF\xFE")) return DecodeWide(bytes, 2, 2, true);
  if (starts("\xFE\xFF")) return DecodeWide(bytes, 2, 2, false);
  return bytes;
}

int32_t Tools::StringGetLen(std::string_view s) { return static_cast<int32_t>(engine::utf16::Length(s)); }

// start and len count UTF-16 units, not bytes, so a character stored as a surrogate pair takes
// two. A start right at the end is allowed with length 0.
std::string Tools::SubString(std::string_view s, int32_t start, int32_t len) {
  const std::u16string units = engine::utf16::FromUtf8(s);
  // The start is checked first, so the subtraction can't go below zero.
  if (start < 0 || len < 0 || static_cast<size_t>(start) > units.size() ||
      static_cast<size_t>(len) > units.size() - static_cast<size_t>(start)) {
    throw std::out_of_range("SubString: start " + std::to_string(start) + " and length " + std::to_string(len) +
                            " do not lie in a text of " + std::to_string(units.size()) + " units");
  }
  return engine::utf16::ToUtf8(std::u16string_view(units).substr(static_cast<size_t>(start), static_cast<size_t>(len)));
}

// Text made only of white space counts as empty too.
bool Tools::StringIsNullOrEmpty(const std::optional<std::string>& value) {
  if (!value) return true;
  for (char16_t c : engine::utf16::FromUtf8(*value))
    if (!IsWhiteSpace(c)) return false;
  return true;
}

// Accepts ASCII digits alone: no sign, point or space. The length is not limited, so a true result
// doesn't promise that the number fits an integer type.
bool Tools::IsNumber(const std::optional<std::string>& str) {
  if (!str || str->empty()) return false;
  for (char c : *str)
    if (c < '0' || c > '9') return false;
  return true;
}

// Hashes the bytes as given and returns 32 lowercase hex digits, as MD5 yields 16 bytes.
std::string Tools::GetStrHash(std::string_view str) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(str.data(), str.size(), digest, &size, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("GetStrHash: MD5 failed");
  return HexLower(digest, size);
}

std::string Tools::GetGuid(int32_t type) {
  unsigned char b[16];
  CryptoRandom(b, sizeof b);
  // The two masks keep the random low bits and fix the marks: 0xFF becomes 0x4F here and 0xBF in
  // byte 8. This happens before the hex text is made, so all layouts carry them.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  const std::string hex = HexLower(b, sizeof b);
  const std::string d = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
                        "-" + hex.substr(20, 12);
  switch (type) {
    case 1:
      return hex;
    case 3:
      return "{" + d + "}";
    case 4:
      return "(" + d + ")";
    case 5: {
      std::string x = "{0x" + hex.substr(0, 8) + ",0x" + hex.substr(8, 4) + ",0x" + hex.substr(12, 4) + ",{";
      // The last eight bytes are written one by one, and only the first goes without a comma.
      for (int i = 8; i < 16; ++i) x += (i > 8 ? ",0x" : "0x") + hex.substr(2 * i, 2);
      return x + "}}";
    }
    // Any other type, 2 included, gives the plain hyphenated form.
    default:
      return d;
  }
}

std::string Tools::StringToBase64(std::string_view txt) {
  // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 = 2 groups,
  // so 8 characters. EVP_EncodeBlock also writes a closing zero, which lands on the string's own
  // terminator.
  std::string out(4 * ((txt.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(txt.data()), static_cast<int>(txt.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

engine::Color Tools::TryParseHtmlString(std::string_view colorStr) {
  engine::Color color(1, 1, 1, 1);
  // The success flag is dropped, so the caller gets a colour but no sign of whether the text was
  // understood.
  engine::ColorUtility::TryParseHtmlString(colorStr, color);
  return color;
}

std::optional<std::string> Tools::GetRandomString(int32_t length, bool useNum, bool useLow, bool useUpp, bool useSpe,
                                                  const std::string& custom) {
  uint32_t seed = 0;
  CryptoRandom(&seed, sizeof seed);
  std::mt19937 rng(seed);
  // Repeated characters stay in the pool and are drawn more often: with only "aab" as the pool,
  // 'a' has two chances in three.
  std::u16string pool = engine::utf16::FromUtf8(custom);
  if (useNum) pool += u"0123456789";
  if (useLow) pool += u"abcdefghijklmnopqrstuvwxyz";
  if (useUpp) pool += u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (useSpe) pool += u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  // Tested before the pool, so a length of zero or less gives nullopt even when no characters were
  // chosen.
  if (length <= 0) return std::nullopt;
  if (pool.empty()) throw std::invalid_argument("GetRandomString: the character pool is empty");
  // Both bounds are inclusive, hence the minus one; for an empty pool it would wrap round, which
  // the check above rules out.
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::u16string out;
  out.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) out.push_back(pool[pick(rng)]);
  return engine::utf16::ToUtf8(out);
}

}  // namespace vantaro
