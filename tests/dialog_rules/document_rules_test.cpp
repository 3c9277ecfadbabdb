#include "ui/dialogs/rules/document_rules.h"

#include <gtest/gtest.h>

#include "fakes/fake_message_boxes.h"
#include "platform/posix_files.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

struct Viewer {
  testing::TempDir dir;
  PosixFiles files;
  testing::FakeMessageBoxes boxes;
  DocumentView Open(const Text& name) { return LoadDocument(files, dir.Path(), name, boxes); }
};

TEST(DocumentViewer, ShowsEachLineAsReadWithEmptyLinesAndALastLineWithoutEnd) {
  Viewer v;
  v.dir.Write("TARVIK32.DOC", "first\r\n\r\n\tindented  \r\nlast without end");
  const DocumentView view = v.Open(kManualName);
  EXPECT_EQ(view.caption, U"Tarvik ' TARVIK32.DOC '");
  EXPECT_EQ(view.lines, (std::vector<Text>{U"first", U"", U"\tindented  ", U"last without end"}));
  EXPECT_TRUE(v.boxes.shown.empty());

  v.dir.Write("TARVIK32.HIS", "");  // an empty document: no lines, no message
  EXPECT_TRUE(v.Open(kHistoryName).lines.empty());
  EXPECT_TRUE(v.boxes.shown.empty());
}

TEST(DocumentViewer, ReadsCodePage932AndFindsTheFileInAnyLetterCase) {
  Viewer v;
  v.dir.Write("tarvik32.doc", "\x8e\xe6\x88\xb5\x82\xa2\x90\xe0\x96\xbe \xb1\xb2\xb3\r\n\x93\xf1\x8ds\x96\xda\r\n");
  EXPECT_EQ(v.Open(kManualName).lines, (std::vector<Text>{U"取扱い説明 ｱｲｳ", U"二行目"}));
}

TEST(DocumentViewer, AMissingDocumentIsNamedInTheMessageAndTheViewerOpensEmpty) {
  Viewer v;
  const DocumentView view = v.Open(kHistoryName);
  EXPECT_EQ(view.caption, U"Tarvik ' TARVIK32.HIS '");
  EXPECT_TRUE(view.lines.empty());
  ASSERT_EQ(v.boxes.shown.size(), 1u);
  EXPECT_EQ(v.boxes.shown[0].text, U"TARVIK32.HIS ﾌｧｲﾙ が見つかりません！");
  EXPECT_EQ(v.boxes.shown[0].title, U"File Viewer");
  EXPECT_EQ(v.boxes.shown[0].style, MessageStyle::Exclamation);
}

}  // namespace
}  // namespace tarvik
