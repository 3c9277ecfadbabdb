#include "dialog_rules/font_dialog_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/fake_message_boxes.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

TEST(FaceList, DropsTheVerticalMarkAndSkipsNamesContainedInEarlierOnes) {
  const std::vector<ScreenFace> screen{U"@ＭＳ ゴシック", U"ＭＳ ゴシック", U"Courier New", U"Courier",
                                 U"@", U"Arial", U"New", U"IPAGothic"};
  const FaceList list = BuildFaceList(screen, U"Arial");
  EXPECT_EQ(list.names, (std::vector<Text>{U"ＭＳ ゴシック", U"Courier New", U"Arial", U"IPAGothic"}));
  EXPECT_EQ(list.selected, 2);

  EXPECT_EQ(BuildFaceList(screen, U"Courier").selected, -1);  // not listed: nothing is selected
  EXPECT_EQ(BuildFaceList(screen, U"arial").selected, -1);    // exact match only
  // Names are joined without separators: a name across the joint of two earlier names is skipped.
  EXPECT_EQ(BuildFaceList({U"AB", U"CD", U"BC"}, U"").names, (std::vector<Text>{U"AB", U"CD"}));
}

// A family goes by several names (the font system lists IPAGothic as IPAゴシック in Japanese):
// the program's face, stored by any of them, is its row, and OK keeps it when only the size
// changes.
TEST(FaceList, TheProgramFaceIsFoundByAnyNameOfItsFamilyAndKept) {
  const std::vector<ScreenFace> screen{ScreenFace(U"DejaVu Sans", {U"DejaVu Sans", U"DejaVu Sans Condensed"}),
                                       ScreenFace(U"IPAゴシック", {U"IPAGothic", U"IPAゴシック"}),
                                       ScreenFace(U"IPA Pゴシック", {U"IPAPGothic", U"IPA Pゴシック"})};
  for (const Text& stored : {Text(U"IPAGothic"), Text(U"IPAゴシック")}) {
    SCOPED_TRACE(text::ToUtf8(stored));
    const FaceList list = BuildFaceList(screen, stored);
    EXPECT_EQ(list.names, (std::vector<Text>{U"DejaVu Sans", U"IPAゴシック", U"IPA Pゴシック"}));
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(ChosenFace(list, 1, stored), stored);   // its own row: kept as stored
    EXPECT_EQ(ChosenFace(list, -1, stored), stored);  // no row
    EXPECT_EQ(ChosenFace(list, 2, stored), U"IPAPGothic");
    EXPECT_EQ(ChosenFace(list, 0, stored), U"DejaVu Sans");
  }
  const FaceList missing = BuildFaceList(screen, U"ＭＳ ゴシック");
  EXPECT_EQ(missing.selected, -1);
  EXPECT_EQ(ChosenFace(missing, -1, U"ＭＳ ゴシック"), U"ＭＳ ゴシック");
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
  EXPECT_EQ(boxes.shown[0].text, U"この設定は、次回起動時より有効です。");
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
