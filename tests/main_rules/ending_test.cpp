// Ending from outside (a signal, the desktop session, the display gone) and the recovery file that
// keeps unsaved edits for the next start; and set files that are not files.
#include <sys/stat.h>

#include <memory>

#include "main_window_fixture.h"
#include "main_rules/recovery_file.h"

namespace tarvik::testing {
namespace {

// Each test starts with TARVIK_1.INI loaded, holding the single entry "One", and with the boxes of
// that load forgotten, so boxes.shown holds only what the test itself causes.
struct Ending : MainWindowFixture {
  void SetUp() override {
    MainWindowFixture::SetUp();
    WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
    WriteFile("windows/WIN.INI", "[Tarvik]\r\nMainWin=ON\r\n");
    ASSERT_TRUE(RunLoadStep(Parts()));
    boxes.shown.clear();
  }
  // Replaces the first row, so the list must have one. The check makes sure the edit counts as
  // unsaved; without that the ending steps would have nothing to keep. A failed ASSERT leaves this
  // helper only, not the calling test.
  void Edit(const Text& line) {
    editor.Select(0);
    editor.SetText1(line);
    ASSERT_EQ(state.ListChanged, U"ON");
  }
  // A new run of the program on the same directory (a fixture of its own starts from an empty
  // one, so the directory is put back under it).
  struct NextRun : MainWindowFixture {
    // Test::TestBody is pure virtual; an empty one lets a test create this fixture itself, outside
    // TEST_F.
    void TestBody() override {}
  };
  // The order matters: the directory is moved away before the new fixture is built, and moved back
  // over the new one before SetUp. SetUp is called by hand, since the framework runs it only for
  // its own tests. It is not Ending's SetUp, so the files stay as the first run left them. Loading
  // is left to the caller, who queues the box answers first.
  std::unique_ptr<NextRun> StartNextRun() {
    const auto kept = dir.string() + "-kept";
    std::filesystem::rename(dir, kept);
    auto next = std::make_unique<NextRun>();
    std::filesystem::remove_all(dir);
    std::filesystem::rename(kept, dir);
    next->SetUp();
    return next;
  }
  // Looks only beside the first set file; the state directory and the second set are checked by
  // path in the tests.
  bool Recovery() const { return std::filesystem::exists(dir / "TARVIK_1.INI.UNSAVED"); }
};

TEST_F(Ending, UnsavedEditsGoToTheRecoveryFileWithoutAQuestionMinimisedOrNot) {
  for (const Text tag : {U"", U"ICON"}) {
    Edit(U"0100,0100,0100,0100:Edited");
    state.MainWindowTag = tag;
    // Reset so that the second pass has to exit by itself. The tray count is not reset, hence 1
    // and then 2 below.
    host.exited = false;
    RunEndingStep(Parts(), false);
    EXPECT_TRUE(host.exited);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:One\r\n");  // never the set file itself
    EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0100,0100,0100,0100:Edited\r\n");
    EXPECT_EQ(host.trayDeletes, tag.empty() ? 1 : 2);
  }
}

TEST_F(Ending, WithoutEditsNothingIsWrittenAndAGoneDisplayIsNotTouched) {
  const std::string profileBefore = ReadFile("windows/WIN.INI");
  // The true argument stands for the display being gone: the process still exits, but the tray,
  // the application window and the profile stay as they were.
  RunEndingStep(Parts(), true);
  EXPECT_TRUE(host.exited);
  EXPECT_FALSE(Recovery());
  EXPECT_EQ(host.trayDeletes, 0);
  EXPECT_TRUE(host.applicationWindowShown.empty());
  EXPECT_EQ(ReadFile("windows/WIN.INI"), profileBefore);
}

TEST_F(Ending, NextStartOffersTheRecoveredListYesTakesItAsUnsavedEdits) {
  Edit(U"0100,0100,0100,0100:Edited");
  RunEndingStep(Parts(), false);

  auto run = StartNextRun();
  NextRun& next = *run;
  // Queued before the load step, because the question comes up inside it.
  next.boxes.answers = {kAnswerYes};
  ASSERT_TRUE(RunLoadStep(next.Parts()));
  ASSERT_EQ(next.boxes.shown.size(), 1u);
  EXPECT_EQ(next.boxes.shown[0].style, MessageStyle::Question);
  // The question names the recovery file with its full path.
  EXPECT_NE(next.boxes.shown[0].text.find(text::FromUtf8((dir / "TARVIK_1.INI.UNSAVED").string())), Text::npos);
  EXPECT_EQ(next.list.Rows, (std::vector<Text>{U"0100,0100,0100,0100:Edited"}));
  EXPECT_EQ(next.state.ListChanged, U"ON");
  EXPECT_TRUE(Recovery());  // until the edits are saved
  // Saving writes the set file and only then makes the recovery file superfluous.
  EXPECT_TRUE(next.editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_FALSE(Recovery());
}

TEST_F(Ending, NoDropsTheRecoveredListAndARecoveryEqualToTheSetFileGoesWithoutAQuestion) {
  // First a recovery that differs, where one question gets No, then one with the same bytes as the
  // set file, where the queued answer is never asked for. Both passes end with the file gone and
  // the set file's own entry loaded.
  for (const bool equal : {false, true}) {
    WriteFile("TARVIK_1.INI.UNSAVED", equal ? "0100,0100,0100,0100:One\r\n" : "0100,0100,0100,0100:Other\r\n");
    auto run = StartNextRun();
    NextRun& next = *run;
    next.boxes.answers = {kAnswerNo};
    ASSERT_TRUE(RunLoadStep(next.Parts()));
    EXPECT_EQ(next.boxes.shown.size(), equal ? 0u : 1u);
    EXPECT_EQ(next.list.Rows, (std::vector<Text>{U"0100,0100,0100,0100:One"}));
    EXPECT_NE(next.state.ListChanged, U"ON");
    EXPECT_FALSE(Recovery());
  }
}

TEST_F(Ending, RecoveryIsOfferedAfterTheMessageOfUnusedLinesToo) {
  std::string bytes;
  // The list has 201 slots, so 202 lines leave exactly one unused and bring up the message about
  // it.
  for (int i = 1; i <= 202; ++i) bytes += "0000,0000,0000,0000:line " + std::to_string(i) + "\r\n";
  WriteFile("TARVIK_1.INI", bytes);
  WriteFile("TARVIK_1.INI.UNSAVED", "0000,0000,0000,0000:edited\r\n" + bytes.substr(bytes.find('\n') + 1));
  auto run = StartNextRun();
  NextRun& next = *run;
  next.boxes.answers = {kAnswerYes};
  ASSERT_TRUE(RunLoadStep(next.Parts()));
  // The order counts: first the message on unused lines, then the question about the recovery.
  EXPECT_EQ(next.Titles(), (std::vector<Text>{U"使われない設定", U"保存されなかった設定"}));
  EXPECT_EQ(next.list.Rows[0], U"0000,0000,0000,0000:edited");
  EXPECT_EQ(next.list.UnusedLines.size(), 1u);
  EXPECT_EQ(next.state.ListChanged, U"ON");
  EXPECT_TRUE(Recovery());
}

TEST_F(Ending, DroppingEditsAtExitOrSwitchDropsTheirRecoveryFileToo) {
  WriteFile("TARVIK_1.INI.UNSAVED", "0100,0100,0100,0100:Old edits\r\n");
  Edit(U"0100,0100,0100,0100:Edited");
  boxes.answers = {kAnswerNo};
  // Switches to the second set, TARVIK_2.INI. The No answers the question about unsaved edits, and
  // the older recovery file of the set being left goes with them.
  ASSERT_TRUE(sets.Select(1));
  EXPECT_FALSE(Recovery());

  WriteFile("TARVIK_2.INI.UNSAVED", "0100,0100,0100,0100:Old edits\r\n");
  // A new entry marks the second list as changed, so that the unload step has something to ask
  // about.
  editor.Add();
  boxes.shown.clear();
  boxes.answers = {kAnswerNo};
  ASSERT_TRUE(RunUnloadStep(Parts()));
  EXPECT_FALSE(std::filesystem::exists(dir / "TARVIK_2.INI.UNSAVED"));
}

TEST_F(Ending, SessionEndAsksWhenItMayAndKeepsTheEditsWhenItMayNot) {
  Edit(U"0100,0100,0100,0100:Edited");
  // False means no question may be asked, so the edits go straight to the recovery file.
  RunSessionEndStep(Parts(), false);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_FALSE(host.exited);  // the session ends the process

  boxes.answers = {kAnswerYes};
  // Now it may ask. Yes saves into the set file, which also removes the recovery file written
  // above.
  RunSessionEndStep(Parts(), true);
  EXPECT_EQ(Titles(), (std::vector<Text>{U"設定保存"}));  // the question, no "saved" message
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_FALSE(Recovery());
  EXPECT_EQ(state.MainWindowTag, U"");

  Edit(U"0100,0100,0100,0100:Again");
  boxes.answers = {kAnswerNo};
  RunSessionEndStep(Parts(), true);
  // The edits were refused just before, so an ending that follows must not bring them back as a
  // recovery file. The set file keeps "Edited" from the earlier save, not "Again".
  RunEndingStep(Parts(), false);
  EXPECT_FALSE(Recovery());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
}

// A program directory that cannot take the recovery file (read-only, full): the user's state
// directory takes it, and the next start finds it there.
TEST_F(Ending, RecoveryGoesToTheStateDirectoryWhenTheSetFilesDirectoryCannotTakeIt) {
  const std::string programDir = dir.string() + "/";
  Edit(U"0100,0100,0100,0100:Edited");
  // Only this run's file access refuses the directory; the next run has its own and can write
  // there again.
  files.unwritableDirs.insert(programDir);
  ::testing::internal::CaptureStderr();
  RunEndingStep(Parts(), false);
  // Falling back to the state directory loses nothing, so nothing is reported.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(Recovery());
  EXPECT_EQ(ReadFile("state/TARVIK_1.INI.UNSAVED"), "0100,0100,0100,0100:Edited\r\n");

  auto run = StartNextRun();
  NextRun& next = *run;
  next.boxes.answers = {kAnswerYes};
  ASSERT_TRUE(RunLoadStep(next.Parts()));
  ASSERT_EQ(next.boxes.shown.size(), 1u);
  EXPECT_NE(next.boxes.shown[0].text.find(text::FromUtf8(programDir + "state/TARVIK_1.INI.UNSAVED")), Text::npos);
  EXPECT_EQ(next.list.Rows, (std::vector<Text>{U"0100,0100,0100,0100:Edited"}));
  // Written beside the set file once that can take it, the one in the state directory goes.
  next.list.Rows.push_back(U"0100,0100,0100,0100:More");
  // The row was added behind the editor's back, so the entries have to be derived again to match
  // the rows.
  DeriveEntriesFromRows(next.list);
  ASSERT_TRUE(next.editor.KeepUnsavedEdits());
  EXPECT_FALSE(std::filesystem::exists(dir / "state" / "TARVIK_1.INI.UNSAVED"));
  EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0100,0100,0100,0100:Edited\r\n0100,0100,0100,0100:More\r\n");
  EXPECT_TRUE(next.editor.Save());
  EXPECT_FALSE(Recovery());
}

TEST_F(Ending, RecoveryThatNoPlaceCanTakeLeavesTheSetFileAloneAndSaysSoOnStderr) {
  Edit(U"0100,0100,0100,0100:Edited");
  // A directory of that name makes the write beside the set file fail; the state directory is
  // refused through the fake file access. With both places closed, KeepUnsavedEdits has to return
  // false.
  std::filesystem::create_directory(dir / "TARVIK_1.INI.UNSAVED");  // beside the set file: a directory
  files.unwritableDirs.insert(dir.string() + "/state/");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(editor.KeepUnsavedEdits());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tarvik32: the unsaved edits of " + dir.string() + "/TARVIK_1.INI are lost: they could not be written in " +
                dir.string() + "/ or in " + dir.string() + "/state/\n");
  // The failed attempts leave no traces: the directory is still one, and no state directory was
  // created.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "TARVIK_1.INI.UNSAVED"));
  EXPECT_FALSE(std::filesystem::exists(dir / "state"));
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:One\r\n");
}

// A set file that is not a file: start-up neither waits on it nor replaces it, and says so.
TEST_F(MainWindowFixture, SetFileThatIsAFifoOrADirectoryIsNeitherWaitedOnNorReplaced) {
  for (const bool fifo : {true, false}) {
    // Clears the FIFO of the first pass, which would otherwise stop the directory from being
    // created.
    std::filesystem::remove_all(dir / "TARVIK_1.INI");
    if (fifo) {
      // Opening a FIFO that has no writer for plain reading blocks, so a load step that tried it
      // would hang here.
      ASSERT_EQ(::mkfifo((dir / "TARVIK_1.INI").c_str(), 0644), 0);
    } else {
      std::filesystem::create_directory(dir / "TARVIK_1.INI");
    }
    boxes.shown.clear();
    ASSERT_TRUE(RunLoadStep(Parts()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, SetFileNotWrittenMessage((dir / "TARVIK_1.INI").string()));
    // These two lines check that the load step left the same kind of object in place in both
    // passes.
    EXPECT_EQ(std::filesystem::is_fifo(dir / "TARVIK_1.INI"), fifo);
    EXPECT_EQ(std::filesystem::is_directory(dir / "TARVIK_1.INI"), !fifo);
    EXPECT_TRUE(list.Rows.empty());
    // The next start, with nothing carried over.
    form.option1Selected = -1;
    state.ListChanged.clear();
  }
}

}  // namespace
}  // namespace tarvik::testing
