#pragma once
// Texts are UTF-8 in memory; positions and lengths that scripts see count UTF-16 code units, as
// the platform's strings do (a character outside the basic plane counts 2).
#include <string>
#include <string_view>

namespace engine::utf16 {

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
// UTF-16 code units back to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// The number of UTF-16 code units of a UTF-8 text.
size_t Length(std::string_view text);

// Upper case of one code unit by the invariant simple mapping (what an ordinal comparison that
// ignores case compares).
char16_t ToUpperInvariant(char16_t c);
std::u16string ToUpperInvariant(std::u16string_view text);

}  // namespace engine::utf16
