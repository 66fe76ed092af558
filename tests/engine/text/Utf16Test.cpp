/*
 * Pins UTF-8 to UTF-16 conversion, the count of code units and locale-free upper-casing, including
 * what malformed input turns into.
 */
#include "engine/text/Utf16.h"

#include <gtest/gtest.h>

namespace engine::utf16 {
namespace {

TEST(Utf16, CountsCodeUnitsAsThePlatformsStringsDo) {
  EXPECT_EQ(Length(""), 0u);
  EXPECT_EQ(Length("abc"), 3u);
  EXPECT_EQ(Length("卫星"), 2u);
  EXPECT_EQ(Length("a😀b"), 4u) << "outside the basic plane: a surrogate pair";
  EXPECT_EQ(FromUtf8("😀"), std::u16string(u"\xD83D\xDE00"));
}

TEST(Utf16, RoundTripsAndReplacesWhatIsNotUtf8) {
  for (const char* s : {"", "plain", "卫星 ok", "a😀b", "é"}) EXPECT_EQ(ToUtf8(FromUtf8(s)), s);
  // The literal is in two pieces because a hex escape swallows following hex digits: unsplit, the
  // b would become part of the escape.
  EXPECT_EQ(FromUtf8("a\xFF" "b"), std::u16string(u"a\xFFFD" "b"));
  EXPECT_EQ(FromUtf8("\xC0\x80"), std::u16string(u"\xFFFD")) << "overlong";
  EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "a lone surrogate";
}

TEST(Utf16, UpperCaseIsTheInvariantSimpleMapping) {
  EXPECT_EQ(ToUpperInvariant(u"bad Éé ß 卫"), std::u16string(u"BAD ÉÉ ß 卫")) << "ß has no single-unit upper case";
  EXPECT_EQ(ToUpperInvariant(u'ω'), u'Ω');
}

}  // namespace
}  // namespace engine::utf16
