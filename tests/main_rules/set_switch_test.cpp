/*
 * Drives switching between numbered set files, saving and unloading against real files in the
 * scratch directory. Most tests start from a loaded program with two sets, edit the first line to
 * raise the changed flag, queue the answers for the message boxes and then switch or unload. They
 * compare the boxes shown, the bytes on disk and the shared form, list and state. Further tests
 * cover set files that are unreadable, too long or over a limit, where a save must not lose lines
 * the list does not hold.
 */
#include "main_window_fixture.h"

#include "core/set_file.h"
#include "resources/texts.h"

namespace tarvik::testing {
namespace {

// Set 1 is active and unchanged when a test body begins.
struct SetSwitch : MainWindowFixture {
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Files are numbered from 1 and sets.Select counts from 0, so Select(1) opens tarvik_2.ini.
    // The mixed case of the two names shows that a set is found whatever case its file name has.
    WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
    WriteFile("tarvik_2.ini", "0200,0200,0200,0200:Two\r\n");
    ASSERT_TRUE(RunLoadStep(Parts()));
    // Drops whatever the load step showed, so that tests can count boxes from zero.
    boxes.shown.clear();
  }
  void EditFirstLine() {
    editor.Select(0);
    editor.SetText1(U"0100,0100,0100,0100:Edited");
    ASSERT_EQ(state.ListChanged, U"ON");
  }
};

TEST_F(SetSwitch, YesSavesTheSetBeingLeft) {
  EditFirstLine();
  boxes.answers = {kAnswerYes};
  // A row for a moved window belongs to the set being left; MovedCount must be back at 0 after the
  // switch.
  moved.AddRow(0x100, 0, 0);
  EXPECT_TRUE(sets.Select(1));
  EXPECT_EQ(Titles(), (std::vector<Text>{U"設定保存", U"設定保存"}));
  EXPECT_EQ(boxes.shown[0].text, U"変更した設定を保存しますか？");
  EXPECT_EQ(boxes.shown[1].text, U"設定を保存しました。");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_EQ(list.Rows, (std::vector<Text>{U"0200,0200,0200,0200:Two"}));  // read under its own name
  EXPECT_EQ(ReadFile("tarvik_2.ini"), "0200,0200,0200,0200:Two\r\n");
  EXPECT_EQ(moved.MovedCount, 0);
  EXPECT_EQ(profile.Get("File_No"), "2");
  EXPECT_TRUE(form.pop[1].checked);
  EXPECT_FALSE(form.pop[0].checked);
  EXPECT_EQ(form.list1Selected, -1);
  EXPECT_FALSE(form.text1Enabled);
  EXPECT_EQ(state.ListChanged, U"OFF");
}

TEST_F(SetSwitch, NoDropsTheEditsAndClearsTheFlag) {
  EditFirstLine();
  boxes.answers = {kAnswerNo};
  EXPECT_TRUE(sets.Select(1));
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:One\r\n");
  EXPECT_EQ(list.EntryTitle[0], U"Two");
  EXPECT_EQ(state.ListChanged, U"OFF");
}

// Index 4 gives TARVIK_5.INI and File_No 5. The existence check is needed beside the content
// check, because ReadFile also returns an empty string for a missing file.
TEST_F(SetSwitch, MissingSetFileIsCreatedWithTheFirstRunMessage) {
  EXPECT_TRUE(sets.Select(4));
  EXPECT_TRUE(std::filesystem::exists(dir / "TARVIK_5.INI"));
  EXPECT_EQ(ReadFile("TARVIK_5.INI"), "");
  EXPECT_EQ(Titles(), (std::vector<Text>{U"TARVIK 初期メッセージ"}));
  EXPECT_TRUE(list.Rows.empty());
  EXPECT_EQ(profile.Get("File_No"), "5");
}

TEST_F(SetSwitch, MenuChoiceOfTheActiveSetDoesNothing) {
  EditFirstLine();
  // Choosing the active set must return before the question about changes, or the unsaved edit
  // would be lost or a box shown.
  sets.ChooseFromMenu(0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(list.EntryTitle[0], U"Edited");
  EXPECT_TRUE(form.pop[0].checked);
  sets.ChooseFromMenu(1);
  EXPECT_TRUE(form.pop[1].checked);
  EXPECT_FALSE(form.pop[0].checked);
}

// Runs four unloads on one fixture: unchanged, changed, changed while minimised, and changed but
// answered No. The exited flag and the boxes are cleared between them, as the fakes keep their
// results.
TEST_F(SetSwitch, UnloadAsksOnlyWithChangesAlsoWhileMinimised) {
  EXPECT_TRUE(RunUnloadStep(Parts()));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(host.trayDeletes, 1);

  EditFirstLine();
  boxes.answers = {kAnswerYes};
  host.exited = false;
  EXPECT_TRUE(RunUnloadStep(Parts()));
  EXPECT_TRUE(host.exited);
  EXPECT_EQ(Titles(), (std::vector<Text>{U"設定保存"}));  // the question; no "saved" message
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_EQ(state.MainWindowTag, U"");

  // Minimised (quitting from the tray): the same question, the same save, and the tag of the
  // minimised state afterwards.
  host.exited = false;
  boxes.shown.clear();
  editor.SetText1(U"0100,0100,0100,0100:Again");
  state.MainWindowTag = U"ICON";
  // The hook runs while the question is up and sees the temporary tag END; ICON must be back once
  // the step returns.
  boxes.onShow = [&](const ShownMessage&) { EXPECT_EQ(state.MainWindowTag, U"END"); };
  boxes.answers = {kAnswerYes};
  EXPECT_TRUE(RunUnloadStep(Parts()));
  EXPECT_TRUE(host.exited);
  EXPECT_EQ(Titles(), (std::vector<Text>{U"設定保存"}));
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Again\r\n");
  EXPECT_EQ(state.MainWindowTag, U"ICON");

  // No: nothing saved.
  host.exited = false;
  boxes.shown.clear();
  boxes.onShow = nullptr;
  editor.SetText1(U"0100,0100,0100,0100:Dropped");
  boxes.answers = {kAnswerNo};
  EXPECT_TRUE(RunUnloadStep(Parts()));
  EXPECT_TRUE(host.exited);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Again\r\n");
}

TEST_F(SetSwitch, UnloadWithTheTrayOffShowsTheApplicationWindowAgain) {
  // Set after loading with the tray on, so the single recorded true comes from the unload.
  state.TrayMode = U"OFF";
  EXPECT_TRUE(RunUnloadStep(Parts()));
  EXPECT_EQ(host.applicationWindowShown, (std::vector<bool>{true}));
  EXPECT_EQ(host.trayDeletes, 0);
}

// What could not be read was never in the list: a Save would put an empty list in its place.
TEST_F(MainWindowFixture, SetFileThatCannotBeReadIsNotReplacedBySave) {
  const std::string path = dir.string() + "/TARVIK_1.INI";
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  files.unreadable.insert(path);
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(Titles(), (std::vector<Text>{U"設定ファイルの読み込み"}));
  // Makes a change, so that there is something to save; the flag must stay ON when the save is
  // refused.
  editor.Add();
  boxes.shown.clear();
  EXPECT_FALSE(editor.Save());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, SetFileNotWrittenMessage(path));
  EXPECT_EQ(state.ListChanged, U"ON");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:One\r\n");
}

TEST_F(SetSwitch, LinesBeyondTheCapacityAreToldOfOnceAndSavedBack) {
  std::string bytes;
  for (int i = 1; i <= 203; ++i) bytes += "0000,0000,0000,0000:line " + std::to_string(i) + "\r\n";
  WriteFile("TARVIK_3.INI", bytes);
  ASSERT_TRUE(sets.Select(2));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, UnusedLinesMessage(dir.string() + "/TARVIK_3.INI", 2));
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
  EXPECT_EQ(list.EntryCount, 201);

  // Back and forth: not said again. An edit and a Save keep the two lines after the entries.
  ASSERT_TRUE(sets.Select(0));
  ASSERT_TRUE(sets.Select(2));
  EXPECT_EQ(boxes.shown.size(), 1u);
  editor.Select(0);
  editor.SetText1(U"0000,0000,0000,0000:first");
  ASSERT_TRUE(editor.Save());
  const std::string saved = ReadFile("TARVIK_3.INI");
  // 27 bytes are the 20 of "0000,0000,0000,0000:", the 5 of "first" and the line end. The last 60
  // are two leftover lines of 30 each.
  EXPECT_EQ(saved.substr(0, 27), "0000,0000,0000,0000:first\r\n");
  EXPECT_EQ(saved.substr(saved.size() - 60),
            "0000,0000,0000,0000:line 202\r\n0000,0000,0000,0000:line 203\r\n");
  // Another set without such lines carries none over.
  ASSERT_TRUE(sets.Select(1));
  EXPECT_TRUE(list.UnusedLines.empty());
}

// A set file with a line beyond the limit: one message that says so, an empty list, and a Save
// that says it did not write and leaves the file as it was.
TEST_F(SetSwitch, ASetFileBeyondALimitIsToldOfAndKeptAsItIs) {
  // The 20 bytes before the text push the line over the limit, as the text alone already fills it.
  const std::string bytes = "0000,0000,0000,0000:" + std::string(kMaxSetFileLineBytes, 'x') + "\r\n";
  WriteFile("TARVIK_3.INI", bytes);
  ASSERT_TRUE(sets.Select(2));
  const std::string path = dir.string() + "/TARVIK_3.INI";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, texts::kSetFileTooLargeBefore + text::FromUtf8(path) + texts::kSetFileTooLargeAfter);
  EXPECT_EQ(list.EntryCount, 0);
  editor.Add();
  EXPECT_FALSE(editor.Save());
  EXPECT_EQ(boxes.shown.back().text, SetFileNotWrittenMessage(path));
  EXPECT_TRUE(ReadFile("TARVIK_3.INI") == bytes);
}

}  // namespace
}  // namespace tarvik::testing
