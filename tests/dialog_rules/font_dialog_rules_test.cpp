#include "ui/dialogs/rules/font_dialog_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/fake_message_boxes.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

TEST(FaceList, DropsTheVerticalMarkAndSkipsNamesContainedInEarlierOnes) {
  const std::vector<Text> screen{U"@ＭＳ ゴシック", U"ＭＳ ゴシック", U"Courier New", U"Courier",
                                 U"@", U"Arial", U"New", U"IPAGothic"};
  const FaceList list = BuildFaceList(screen, U"Arial");
  EXPECT_EQ(list.names, (std::vector<Text>{U"ＭＳ ゴシック", U"Courier New", U"Arial", U"IPAGothic"}));
  EXPECT_EQ(list.selected, 2);

  EXPECT_EQ(BuildFaceList(screen, U"Courier").selected, -1);  // not listed: nothing is selected
  EXPECT_EQ(BuildFaceList(screen, U"arial").selected, -1);    // exact match only
  // Names are joined without separators: a name across the joint of two earlier names is skipped.
  EXPECT_EQ(BuildFaceList({U"AB", U"CD", U"BC"}, U"").names, (std::vector<Text>{U"AB", U"CD"}));
}

TEST(FontSetValue, TwoDigitsOfSizeThenTheFace) {
  EXPECT_EQ(FontSetValue(8, U"IPAGothic"), U"08IPAGothic");
  EXPECT_EQ(FontSetValue(9, U"ＭＳ ゴシック"), U"09ＭＳ ゴシック");
  EXPECT_EQ(FontSetValue(12, U""), U"12");
}

TEST(ConfirmFont, StoresTheProgramFontAndSaysItTakesEffectNextStart) {
  std::map<std::string, Text> written;
  bool stored = true;
  const KeyWriter write = [&](ProfileKeyName key, const Text& value) {
    written[std::string(key.Name())] = value;
    return stored;
  };
  testing::FakeMessageBoxes boxes;
  Text face = U"old";
  int size = 9;
  ConfirmFont(U"11", U"IPAGothic", face, size, write, boxes);
  EXPECT_EQ(face, U"IPAGothic");
  EXPECT_EQ(size, 11);
  EXPECT_EQ(written, (std::map<std::string, Text>{{"FONTSET", U"11IPAGothic"}}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, texts::kFontTakesEffectNextStart);
  EXPECT_EQ(boxes.shown[0].title, U"フォント設定");
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);

  ConfirmFont(U"8", U"", face, size, write, boxes);  // no face selected: the size alone
  EXPECT_EQ(written["FONTSET"], U"08");
  EXPECT_EQ(face, U"");

  // A font that was not stored does not take effect at the next start: nothing says it would (the
  // profile's own message tells of the failure).
  stored = false;
  boxes.shown.clear();
  ConfirmFont(U"10", U"IPAGothic", face, size, write, boxes);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace tarvik
