#include "core/text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik::text {
namespace {

TEST(Texts, ContainsRules) {
  struct Case {
    std::u32string t, q;
    std::size_t from;
    bool expected;
  } cases[] = {
      {U"Untitled - Editor", U"Editor", 1, true},
      {U"Untitled - Editor", U"editor", 1, false},
      {U"abc", U"", 1, true},     // empty Q in non-empty T
      {U"", U"", 1, false},       // nothing in empty T
      {U"", U"a", 1, false},
      {U"Mail - Inbox", U"Inbox", 5, true},
      {U"Inbox - Mail", U"Inbox", 5, false},  // occurrence starts before position 5
      {U"abcabc", U"abc", 4, true},
      {U"abcabc", U"abc", 5, false},
      {U"ab", U"b", 3, false},    // start past the end
      {U"ﾒﾓ帳 - ﾃｷｽﾄ", U"ﾃｷｽﾄ", 6, true},
      {U"ﾒﾓ帳 - ﾃｷｽﾄ", U"テキスト", 1, false},  // half-width and full-width differ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsFrom(c.t, c.q, c.from), c.expected) << ToUtf8(c.t) << " / " << ToUtf8(c.q) << " @" << c.from;
  }
  EXPECT_TRUE(Contains(U"x", U""));
}

TEST(Texts, TrimRemovesSpacesOnly) {
  EXPECT_EQ(Trim(U"   Editor  "), U"Editor");
  EXPECT_EQ(Trim(U"\tEditor\t"), U"\tEditor\t");
  EXPECT_EQ(Trim(U"\u3000Editor"), U"\u3000Editor");  // the ideographic space is not a blank
  EXPECT_EQ(Trim(U"    "), U"");
}

TEST(Texts, ReadNumber) {
  struct Case {
    std::u32string text;
    double expected;
  } cases[] = {
      {U"0640", 640}, {U"  12", 12}, {U"15abc", 15}, {U"abc", 0}, {U"", 0},     {U"-004", -4},
      {U"+7", 7},     {U"2.5", 2.5}, {U"1 2", 12},   {U"0,48", 0}, {U"1.2.3", 1.2}, {U"****", 0},
      {U"-", 0},      {U".5", 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.expected) << ToUtf8(c.text);
  EXPECT_DOUBLE_EQ(ReadNumber(std::string_view("  60 sec")), 60);
}

TEST(Texts, RoundHalfEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
  EXPECT_EQ(RoundToInt32(1e20), 2147483647);
  EXPECT_EQ(RoundToInt32(-1e20), -2147483647 - 1);
  EXPECT_EQ(RoundToInt32(std::nan("")), 0);
}

TEST(Texts, FourDigits) {
  EXPECT_EQ(FourDigits(5), U"0005");
  EXPECT_EQ(FourDigits(1024), U"1024");
  EXPECT_EQ(FourDigits(12345), U"2345");
  EXPECT_EQ(FourDigits(-4), U"00-4");
  EXPECT_EQ(FourDigits(0), U"0000");
}

TEST(Texts, Utf8RoundTripAndInvalidBytes) {
  const std::u32string text = U"設定保存 ｱｸﾃｨﾌﾞ 😀";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(FromUtf8("a\xFF" "b"), U"a\uFFFDb");
  EXPECT_EQ(FromUtf8("\xE3\x81"), U"\uFFFD\uFFFD");  // truncated sequence
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));              // overlong NUL
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));          // surrogate
}

TEST(Texts, DecodesCodePage932WhenNotUtf8) {
  // "ﾒﾓ帳" in code page 932: half-width katakana are single bytes, the kanji two.
  EXPECT_EQ(DecodeFileBytes("\xD2\xD3\x92\xA0"), U"ﾒﾓ帳");
  EXPECT_EQ(DecodeFileBytes("\xE3\x83\xA1"), U"メ");  // valid UTF-8 stays UTF-8
  EXPECT_EQ(DecodeFileBytes("\x81"), U"\uFFFD");     // a lone lead byte
  EXPECT_EQ(DecodeFileBytes("\xEF\xBB\xBF\xE3\x83\xA1"), U"メ");  // a byte-order mark is not text
  EXPECT_EQ(DecodeFileBytes("\xEF\xBB\xBF\xEF\xBB\xBFx\xEF\xBB\xBF"), U"x\uFEFF");  // nor two
}

TEST(Texts, Utf8PrefixNeverCutsACharacter) {
  const std::string s = ToUtf8(U"ab設定");  // 2 + 3 + 3 bytes
  EXPECT_EQ(Utf8Prefix(s, 8), s);
  EXPECT_EQ(Utf8Prefix(s, 7), "ab\xE8\xA8\xAD");
  EXPECT_EQ(Utf8Prefix(s, 4), "ab");
  EXPECT_EQ(Utf8Prefix(s, 0), "");
}

TEST(Texts, ForeignTextIsShownOnOneLineWithNoDirectionOfItsOwn) {
  EXPECT_EQ(ShownForeignText(U"Evil\r\n*:\tx\x1B[0m\u2028y"), U"Evil  *: x [0m y");
  // Each bidirectional formatting character is a visible mark; Hebrew letters stay letters.
  EXPECT_EQ(ShownForeignText(U"a\u202Etxt.exe\u202Cb\u2067c\u2069\u200F\u061C\u05D0"),
            U"a\uFFFDtxt.exe\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD\u05D0");
  EXPECT_EQ(ShownForeignText(U"メモ帳 - Editor"), U"メモ帳 - Editor");
}

}  // namespace
}  // namespace tarvik::text
