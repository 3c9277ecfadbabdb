#include "dialog_rules/number_box.h"

#include <gtest/gtest.h>

#include "dialog_rules/font_dialog_rules.h"

namespace tarvik {
namespace {

TEST(NumberText, ShowsWholeNumbersWithoutFractionAndFractionsShortest) {
  EXPECT_EQ(NumberText(0), U"0");
  EXPECT_EQ(NumberText(12), U"12");
  EXPECT_EQ(NumberText(-5), U"-5");
  EXPECT_EQ(NumberText(9.5), U"9.5");
  EXPECT_EQ(NumberText(9.25), U"9.25");
}

// The font size box: whatever is typed, it holds a number from 8 to 12 afterwards.
TEST(FontSizeBox, NeverHoldsANumberOutsideEightToTwelve) {
  struct Case {
    const char32_t* typed;
    const char32_t* text;
    int scroll;
  };
  const Case cases[] = {
      {U"", U"8", 8},        // emptied
      {U"1", U"8", 8},       // the first digit of 10 or 11
      {U"13", U"12", 12},
      {U"250", U"12", 12},
      {U"10", U"10", 10},    // pasted whole
      {U" 11", U"11", 11},   // blanks ignored
      {U"9.5", U"10", 10},   // the scroll bar takes the rounded value, which replaces the text
      {U"8.5", U"8", 8},     // halves to the even neighbour
      {U"x9", U"8", 8},      // no number at the start reads 0
      {U"-3", U"8", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    NumberBox box = FontSizeBox();
    box.SetText(c.typed);
    EXPECT_EQ(box.GetText(), c.text);
    EXPECT_EQ(box.Scroll(), c.scroll);
    EXPECT_EQ(box.Value(), c.scroll);
  }
}

TEST(FontSizeBox, ScrollBarStepsTheSizeAndStopsAtItsEnds) {
  NumberBox box = FontSizeBox();
  for (int expected : {10, 11, 12, 12}) {
    box.SetScroll(box.Scroll() + 1);
    EXPECT_EQ(box.GetText(), NumberText(expected));
  }
  for (int i = 0; i < 6; ++i) box.SetScroll(box.Scroll() - 1);
  EXPECT_EQ(box.GetText(), U"8");
  EXPECT_EQ(box.Scroll(), 8);
}

// A box that corrects only what is out of range keeps an in-range text as typed until the
// scroll bar moves.
TEST(NumberBox, InRangeTextStaysAsTypedUntilTheScrollBarMoves) {
  NumberBox box(1, 60, NumberBox::Correction::OutOfRangeOnly, U"2", 2);
  box.SetText(U"2.");
  box.SetText(U"2.5");
  EXPECT_EQ(box.GetText(), U"2.5");
  EXPECT_EQ(box.Scroll(), 2);
  box.SetText(U"2.7");  // rounds to 3: the scroll bar moves and writes its value
  EXPECT_EQ(box.GetText(), U"3");
  box.SetScroll(4);
  EXPECT_EQ(box.GetText(), U"4");
}

}  // namespace
}  // namespace tarvik
