/*
 * Drives the option rules against a form model and fake message boxes, then compares the resulting
 * sequence of profile writes and messages with an exact list. A test brings the boxes into a
 * starting state with plain Set calls, clears the list where that set-up wrote to it, and makes
 * the call it is about. A third argument of true marks a change as the user's own click. What the
 * form shows afterwards is checked separately, since a box can change as a side effect of another.
 */
#include "main_rules/watch_option_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_message_boxes.h"

namespace tarvik {
namespace {

using testing::FakeMessageBoxes;

// Records profile writes and message boxes in one sequence, so the order can be asserted.
struct OptionsFixture : ::testing::Test {
  Form1Model form;
  FakeMessageBoxes boxes;
  Text maxReset;
  std::vector<std::string> events;
  // Stays the last member: members are initialised in order, and this one is given form, boxes and
  // maxReset and a callback that fills events.
  WatchOptionRules rules{form, boxes,
                         [this](ProfileKeyName key, const Text& value) {
                           events.push_back(std::string(key.Name()) + "=" + text::ToUtf8(value));
                           // Each write reports success, so no test here covers a failing profile.
                           return true;
                         },
                         maxReset};
  void SetUp() override {
    boxes.onShow = [this](const testing::ShownMessage& m) { events.push_back("msg:" + text::ToUtf8(m.title)); };
  }
};

TEST_F(OptionsFixture, AlwaysWatchClearsFirstTimeOnlyAndReturnFromIcon) {
  rules.Set(OptionBox::Check5, true);
  rules.Set(OptionBox::Check1, true);
  events.clear();
  // Both dependent boxes are cleared and written before the message appears, and AllTime=ON comes
  // last.
  rules.Set(OptionBox::Check2, true, true);
  EXPECT_EQ(events, (std::vector<std::string>{"ICReset=OFF", "Only1st=OFF", "msg:常時監視", "AllTime=ON"}));
  EXPECT_TRUE(form.check2.checked);
  EXPECT_FALSE(form.check5.checked);
  EXPECT_FALSE(form.check1.checked);
  EXPECT_FALSE(form.check1.enabled);
}

TEST_F(OptionsFixture, FirstTimeOnlyClearsAlwaysWatch) {
  rules.Set(OptionBox::Check2, true);
  events.clear();
  rules.Set(OptionBox::Check5, true, true);
  EXPECT_EQ(events, (std::vector<std::string>{"AllTime=OFF", "msg:起動時のみ移動", "Only1st=ON"}));
  // Check1 becomes available again but stays unchecked: enabling it does not bring back an earlier
  // choice.
  EXPECT_TRUE(form.check1.enabled);
  EXPECT_FALSE(form.check1.checked);
  EXPECT_FALSE(form.check2.checked);
}

TEST_F(OptionsFixture, FirstTimeOnlyAloneShowsNothingAndUncheckingDisablesReturnFromIcon) {
  rules.Set(OptionBox::Check5, true, true);
  EXPECT_EQ(events, (std::vector<std::string>{"Only1st=ON"}));
  events.clear();
  rules.Set(OptionBox::Check5, false, true);
  EXPECT_EQ(events, (std::vector<std::string>{"Only1st=OFF"}));
  EXPECT_FALSE(form.check1.enabled);
}

TEST_F(OptionsFixture, ReturnFromIconIsRefusedWithoutFirstTimeOnly) {
  rules.Set(OptionBox::Check1, true, true);
  // No ICReset=ON comes first: the refused click leaves only the message and the OFF value.
  EXPECT_EQ(events, (std::vector<std::string>{"msg:ｱｲｺﾝから復帰時移動", "ICReset=OFF"}));
  EXPECT_FALSE(form.check1.checked);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"このモードは、起動時初回のみ移動\r\nのモードに対して有効です。");
}

TEST_F(OptionsFixture, PlainBoxesWriteTheirKeysAndSameStateRunsNothing) {
  rules.Set(OptionBox::Check3, true);
  rules.Set(OptionBox::Check4, true);
  rules.Set(OptionBox::Check4, true);
  rules.Set(OptionBox::Check3, false);
  // Four calls give three writes, because the second Check4 call changes nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"SameWin=ON", "TimeLag=ON", "SameWin=OFF"}));
}

TEST_F(OptionsFixture, ScreenSaverCornerExplainsOnlyOnTheUsersClick) {
  rules.Set(OptionBox::Check6, true);  // as start-up restores it
  rules.Set(OptionBox::Check6, false, true);
  rules.Set(OptionBox::Check6, true, true);
  // Here the message follows the write, whereas for Check2 and Check5 it comes before the ON
  // value.
  EXPECT_EQ(events, (std::vector<std::string>{"SCRkido=ON", "SCRkido=OFF", "SCRkido=ON", "msg:ｽｸﾘｰﾝｾｲﾊﾞｰの即起動"}));
}

TEST_F(OptionsFixture, MenuItemsToggleAndWrite) {
  rules.ClickICONST();
  rules.ClickICONST();
  rules.ClickMAXRESET();
  EXPECT_EQ(events, (std::vector<std::string>{"IcoMode=ON", "IcoMode=OFF", "MXReset=ON"}));
  // The rules also update the text they were given, so it agrees with the profile value just
  // written.
  EXPECT_EQ(maxReset, U"ON");
  EXPECT_TRUE(form.MAXRESET.checked);
  EXPECT_FALSE(form.ICONST.checked);
}

}  // namespace
}  // namespace tarvik
