#include "dialog_rules/document_rules.h"

#include <gtest/gtest.h>

#include "fakes/fake_message_boxes.h"
#include "platform/posix/posix_files.h"
#include "resources/texts.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

// Messages add up in boxes over all Open calls on one Viewer, so a check that none was shown
// covers the earlier calls too.
struct Viewer {
  testing::TempDir dir;
  PosixFiles files;
  testing::FakeMessageBoxes boxes;
  DocumentView Open(const Text& name) { return LoadDocument(files, ProgramLayout{false, dir.Path(), {dir.Path()}}, name, boxes); }
};

TEST(DocumentViewer, ShowsEachLineAsReadWithEmptyLinesAndALastLineWithoutEnd) {
  Viewer v;
  // The blanks before the line end and the leading tab must survive, and the missing end of the
  // last line must neither drop it nor add an empty one.
  v.dir.Write("TARVIK32.DOC", "first\r\n\r\n\tindented  \r\nlast without end");
  const DocumentView view = v.Open(texts::kManualDocName);
  EXPECT_EQ(view.caption, U"Tarvik ' TARVIK32.DOC '");
  EXPECT_EQ(view.lines, (std::vector<Text>{U"first", U"", U"\tindented  ", U"last without end"}));
  EXPECT_TRUE(v.boxes.shown.empty());

  v.dir.Write("TARVIK32.HIS", "");  // an empty document: no lines, no message
  EXPECT_TRUE(v.Open(texts::kHistoryDocName).lines.empty());
  EXPECT_TRUE(v.boxes.shown.empty());
}

TEST(DocumentViewer, ReadsCodePage932AndFindsTheFileInAnyLetterCase) {
  Viewer v;
  // Kanji take two bytes here and half-width katakana one. The second byte of 行 is the plain
  // letter s, which also ends the \x8d escape, as it is no hex digit.
  v.dir.Write("tarvik32.doc", "\x8e\xe6\x88\xb5\x82\xa2\x90\xe0\x96\xbe \xb1\xb2\xb3\r\n\x93\xf1\x8ds\x96\xda\r\n");
  EXPECT_EQ(v.Open(texts::kManualDocName).lines, (std::vector<Text>{U"取扱い説明 ｱｲｳ", U"二行目"}));
}

TEST(DocumentViewer, AMissingDocumentIsNamedInTheMessageAndTheViewerOpensEmpty) {
  Viewer v;
  const DocumentView view = v.Open(texts::kHistoryDocName);
  EXPECT_EQ(view.caption, U"Tarvik ' TARVIK32.HIS '");
  EXPECT_TRUE(view.lines.empty());
  // A fatal check, because the lines below index the first message.
  ASSERT_EQ(v.boxes.shown.size(), 1u);
  EXPECT_EQ(v.boxes.shown[0].text, U"TARVIK32.HIS ﾌｧｲﾙ が見つかりません！");
  EXPECT_EQ(v.boxes.shown[0].title, U"File Viewer");
  EXPECT_EQ(v.boxes.shown[0].style, MessageStyle::Exclamation);
}

}  // namespace
}  // namespace tarvik

namespace tarvik {
namespace {

// The manual and the history lie beside the built program, and the manual explains what the user
// needs: the entry format with its pattern forms, the command line, the files and the keys.
// The build tree: everything beside the program.
const ProgramLayout kBuildTree{false, TARVIK_PROGRAM_DIR, {TARVIK_PROGRAM_DIR}};

TEST(ShippedDocuments, LieBesideTheProgramAndTheManualCoversItsTopics) {
  PosixFiles files;
  testing::FakeMessageBoxes boxes;
  const DocumentView manual = LoadDocument(files, kBuildTree, texts::kManualDocName, boxes);
  const DocumentView history = LoadDocument(files, kBuildTree, texts::kHistoryDocName, boxes);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_GT(history.lines.size(), 5u);
  // The lines are joined with a line feed between them, so a topic is found only if it stands
  // whole within one line.
  Text all;
  for (const Text& line : manual.lines) {
    // U+FFFD is what undecodable bytes turn into, so finding one means the manual holds bytes that
    // its encoding does not cover.
    EXPECT_EQ(line.find(U'\uFFFD'), Text::npos) << text::ToUtf8(line);
    all += line + U"\n";
  }
  for (const char32_t* topic : {U"wwww,hhhh,xxxx,yyyy:", U"*?*", U"CN=", U"*******************:", U"/f=", U"/s",
                                U"~/.config/tarvik/", U"share/tarvik32/", U"QuickMove", U"TK_ALARM.WAV",
                                U"SCRNSAVE.EXE", U"フォント設定...", U"遅延時間設定...", U"設定名称変更...",
                                U"ｳｨﾝﾄﾞｳｽﾞﾚ設定...", U"起動時ｱｲｺﾝ化", U"ｱｲｺﾝの非表示", U"ﾀｽｸﾄﾚｲの表示",
                                U"時刻表示機能", U"最大化の解除", U"ｻｲｽﾞ位置の取込み"}) {
    EXPECT_NE(all.find(topic), Text::npos) << text::ToUtf8(topic);
  }
}

TEST(DocumentViewer, ADocumentBeyondTheLimitIsNamedAsTooLargeAndNotShown) {
  Viewer v;
  // Grows by whole 22-byte lines and stops at the first size above the limit, so the file is at
  // most 22 bytes too large.
  std::string big;
  while (big.size() <= kMaxDocumentBytes) big += "a line of the manual\r\n";
  v.dir.Write("TARVIK32.DOC", big);
  const DocumentView view = v.Open(texts::kManualDocName);
  EXPECT_TRUE(view.lines.empty());
  ASSERT_EQ(v.boxes.shown.size(), 1u);
  EXPECT_EQ(v.boxes.shown[0].text, U"TARVIK32.DOC ﾌｧｲﾙ は大きすぎるため表示できません（8 MB まで）。");
}

}  // namespace
}  // namespace tarvik
