#include "dialog_rules/delay_offset_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// Records each write as a key=value string in call order. The function from writer() captures
// this, so the object must outlive it; it returns true, so every write counts as stored.
struct Writes {
  std::vector<std::string> list;
  KeyWriter writer() {
    return [this](ProfileKeyName key, const Text& value) {
      list.push_back(std::string(key.Name()) + "=" + text::ToUtf8(value));
      return true;
    };
  }
};

// Typing at the end of a box's text, character by character as the user does.
void Type(NumberBox& box, const Text& typed) {
  // The box is read back at each step, so a correction made after one character is the base for
  // the next.
  for (char32_t c : typed) box.SetText(box.GetText() + c);
}

// Typing over the whole text (selected, as the delay box selects it when it gains the focus).
void TypeOver(NumberBox& box, const Text& typed) {
  box.SetText(typed.substr(0, 1));
  Type(box, typed.substr(1));
}

TEST(DelayDialog, ZeroDelayShowsOneAndSetWritesIt) {
  DelayDialogRules rules(0);
  EXPECT_EQ(rules.Text1().GetText(), U"1");
  EXPECT_EQ(rules.Text1().Scroll(), 1);
  Writes w;
  int delay = 0;
  rules.Set(delay, w.writer());
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(w.list, (std::vector<std::string>{"SetTime=1"}));
}

TEST(DelayDialog, TypedTextIsClampedToOneToSixty) {
  struct Case {
    const char32_t* typed;  // over the selected text
    const char32_t* text;
    int scroll;
  };
  // 75 passes through 7, which is in range, before it is cut to 60. x reads as 0 and so becomes 1,
  // while 2.5 stays as text with the scroll bar on the even neighbour, 2.
  const Case cases[] = {
      {U"75", U"60", 60}, {U"0", U"1", 1}, {U"x", U"1", 1}, {U"45", U"45", 45}, {U"2.5", U"2.5", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    DelayDialogRules rules(5);
    TypeOver(rules.Text1(), c.typed);
    EXPECT_EQ(rules.Text1().GetText(), c.text);
    EXPECT_EQ(rules.Text1().Scroll(), c.scroll);
  }
  DelayDialogRules rules(5);
  rules.Text1().SetText(U"");  // emptied
  EXPECT_EQ(rules.Text1().GetText(), U"1");
}

TEST(DelayDialog, AFractionIsWrittenAsTypedAndTakenRounded) {
  DelayDialogRules rules(2);
  // The box goes from 2 through "2." to "2.5" and a blank; the blank does not reach the written
  // value.
  Type(rules.Text1(), U".5 ");
  Writes w;
  int delay = 0;
  rules.Set(delay, w.writer());
  EXPECT_EQ(delay, 2);
  EXPECT_EQ(w.list, (std::vector<std::string>{"SetTime=2.5"}));
}

TEST(DelayDialog, ScrollBarStopsAtItsEnds) {
  DelayDialogRules rules(60);
  rules.Text1().SetScroll(61);
  EXPECT_EQ(rules.Text1().GetText(), U"60");
  rules.Text1().SetText(U"1");
  rules.Text1().SetScroll(0);
  EXPECT_EQ(rules.Text1().GetText(), U"1");
  EXPECT_EQ(rules.Text1().Scroll(), 1);
}

TEST(OffsetDialog, TypedTextIsClampedToZeroToThousand) {
  OffsetDialogRules rules(0, 0, U"OFF", U"OFF");
  for (NumberBox* box : {&rules.Text1(), &rules.Text2()}) {
    TypeOver(*box, U"-5");  // "-" reads 0 and stays; "-5" is below the range
    EXPECT_EQ(box->GetText(), U"0");
    EXPECT_EQ(box->Scroll(), 0);
    TypeOver(*box, U"1500");
    EXPECT_EQ(box->GetText(), U"1000");
    EXPECT_EQ(box->Scroll(), 1000);
  }
}

TEST(OffsetDialog, LettersStayAndAreWrittenAsTheyAreWithOffsetZero) {
  OffsetDialogRules rules(0, 30, U"OFF", U"OFF");
  // The letters read as 0, which is within 0 to 1000, so nothing replaces them; in the delay box 0
  // is out of range and x turns into 1.
  rules.Text1().SetText(U"abc");
  EXPECT_EQ(rules.Text1().GetText(), U"abc");
  EXPECT_EQ(rules.Text1().Scroll(), 0);
  // Starting at 9 shows that Set really assigns 0 to left.
  int left = 9, top = 9;
  Text right, below;
  Writes w;
  rules.Set({left, top, right, below}, w.writer());
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 30);
  EXPECT_EQ(w.list, (std::vector<std::string>{"WinLeft=abc", "Win_Top=30", "WinPosL=OFF", "WinPosT=OFF"}));
}

TEST(OffsetDialog, ALineUpBoxDisablesItsOffsetBoxWhoseScrollBarStillSetsIt) {
  OffsetDialogRules rules(10, 20, U"ON", U"on");  // only "ON" is on
  EXPECT_TRUE(rules.Check1());
  EXPECT_FALSE(rules.Text1Enabled());
  EXPECT_FALSE(rules.Check2());
  EXPECT_TRUE(rules.Text2Enabled());
  rules.Text1().SetScroll(11);
  int left = 0, top = 0;
  Text right, below;
  Writes w;
  rules.Set({left, top, right, below}, w.writer());
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, U"ON");
  EXPECT_EQ(below, U"OFF");
  EXPECT_EQ(w.list, (std::vector<std::string>{"WinLeft=11", "Win_Top=20", "WinPosL=ON", "WinPosT=OFF"}));
}

TEST(OffsetDialog, LoadCorrectsStoredOffsetsOutOfRange) {
  // No box is touched here: construction alone brings both values into range.
  OffsetDialogRules rules(5000, -7, U"OFF", U"OFF");
  EXPECT_EQ(rules.Text1().GetText(), U"1000");
  EXPECT_EQ(rules.Text2().GetText(), U"0");
}

}  // namespace
}  // namespace tarvik
