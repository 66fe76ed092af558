/*
 * Converts between UTF-8 bytes and UTF-16 code units, and upper-cases UTF-16 units one at a time.
 * FromUtf8 and Length walk the text through the same decoder, Next, so Length equals the size of
 * what FromUtf8 returns. ToUtf8 goes the other way, joining surrogate pairs before Append encodes
 * them. Malformed input yields U+FFFD instead of an error.
 */
#include "engine/text/Utf16.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace engine::utf16 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` (advancing it); invalid or overlong forms give U+FFFD.
char32_t Next(std::string_view s, size_t& i) {
  // Needs i < s.size(). At least this byte is consumed whatever follows, which is what lets the
  // callers' loops end.
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is left unread, so E2 41 gives U+FFFD and then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

locale_t UnicodeLocale() {
  // Built once, on first use, and kept. Passing this handle to towupper_l leaves the process-wide
  // locale alone.
  static locale_t loc = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

}  // namespace

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence gives more units than it has bytes (four bytes give two
  // units).
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = Next(text, i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600: the top ten bits give D83D, the low ten DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      Append(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      Append(out, kReplacement);
    } else {
      Append(out, c);
    }
  }
  return out;
}

size_t Length(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) n += Next(text, i) >= 0x10000 ? 2 : 1;
  return n;
}

char16_t ToUpperInvariant(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  // Half of a pair has no case of its own, so characters outside the basic plane stay as they are.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const wint_t up = ::towupper_l(static_cast<wint_t>(c), UnicodeLocale());
  // The result must fit one unit, which keeps the string overload's output as long as its input.
  return up < 0x10000 ? static_cast<char16_t>(up) : c;
}

std::u16string ToUpperInvariant(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToUpperInvariant(c);
  return out;
}

}  // namespace engine::utf16
