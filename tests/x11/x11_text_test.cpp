/*
 * Checks how raw window property bytes become text, with plain string input and no X server or
 * window manager. Class names, title decoding and the choice by property format are each tested on
 * their own.
 */
#include "platform/x11/x11_text.h"

#include <gtest/gtest.h>

namespace tarvik::x11text {
namespace {

TEST(X11Text, ClassNamesAreInstanceDotClass) {
  using namespace std::string_literals;
  // The `s` suffix keeps the embedded NULs; as a plain C string the input would end after "xterm".
  EXPECT_EQ(ClassName("xterm\0XTerm\0"s), U"xterm.XTerm");
  EXPECT_EQ(ClassName("only\0"s), U"only.");
  EXPECT_EQ(ClassName(""), U"");
  EXPECT_EQ(ClassName("caf\xe9\0Caf\xc3\xa9\0"s), U"café.Café") << "ISO 8859-1, or UTF-8 where it is valid";
}

TEST(X11Text, Utf8PropertiesAreCutAtNulAndBounded) {
  using namespace std::string_literals;
  EXPECT_EQ(FromUtf8Property("a\0b"s, false), U"a");
  EXPECT_EQ(FromUtf8Property("a\xe6\x97", true), U"a") << "a character cut by the read limit is dropped";
  EXPECT_EQ(FromUtf8Property("a\xe6\x97", false), U"a\uFFFD\uFFFD") << "a bad ending of a whole property stays visible";
  EXPECT_EQ(FromUtf8Property(std::string(kMaxTitleChars + 10, 'z'), false).size(), kMaxTitleChars);
  EXPECT_EQ(FromLatin1Property("caf\xe9"), U"café");
}

TEST(X11Text, OnlyEightBitPropertiesHoldTitles) {
  const std::string_view cardinal("\x41\x00\x00\x00\x42\x00\x00\x00", 8);  // "A", "B" as 32-bit values
  EXPECT_EQ(TitleText(PropertyText::Utf8, 32, cardinal, false), U"");
  EXPECT_EQ(TitleText(PropertyText::Latin1, 16, cardinal, false), U"");
  // The same bytes read as 8-bit text end at the first NUL, which leaves "A".
  EXPECT_EQ(TitleText(PropertyText::Utf8, 8, cardinal, false), U"A");
  EXPECT_EQ(TitleText(PropertyText::Latin1, 8, "caf\xe9", false), U"café");
}

}  // namespace
}  // namespace tarvik::x11text
