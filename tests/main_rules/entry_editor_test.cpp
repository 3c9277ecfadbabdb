#include "main_window_fixture.h"

#include "core/matcher.h"

namespace tarvik::testing {
namespace {

constexpr char32_t kCommaColon[] = U"ｶﾝﾏ(,)､ｺﾛﾝ(:) の位置を確認して下さい。";
constexpr char32_t kNoActiveWindow[] = U"アクティブなウィンドウがありませんでした。";
constexpr char32_t kInvalidWindow[] = U"アクティブなウィンドウは有効ではありません！";
constexpr char32_t kSaved[] = U"設定を保存しました。";
const Text kMarkerLine = U"*******************:";

// Records what Capture asks of the program into the window system's log, so that one log shows
// the order of everything; the wait runs `duringWait` as the events of that second.
class RecordingCaptureHost : public CaptureHost {
 public:
  explicit RecordingCaptureHost(std::vector<std::string>& log) : log_(log) {}
  void StopTimer1() override { log_.push_back("StopTimer1"); }
  void StartTimer1() override { log_.push_back("StartTimer1"); }
  void HideMainWindow() override { log_.push_back("HideMainWindow"); }
  void ShowMainWindow() override { log_.push_back("ShowMainWindow"); }
  void WaitOneSecond() override {
    log_.push_back("WaitOneSecond");
    if (duringWait) duringWait();
  }
  std::function<void()> duringWait;

 private:
  std::vector<std::string>& log_;
};

struct EntryEditorTest : MainWindowFixture {
  RecordingCaptureHost captureHost{windows.calls};

  void SetUp() override {
    MainWindowFixture::SetUp();
    setFile.setFileName = "TARVIK_1.INI";
    // A message box runs its own event loop, in which the watch cycle reads the list: the list
    // must be in step whenever one is shown.
    boxes.onShow = [this](const ShownMessage& m) {
      windows.calls.push_back("MessageBox " + text::ToUtf8(m.title));
      ExpectInStep("while a message box is shown");
    };
  }

  // Loads `lines` as the active set file, the way a set switch does.
  void Load(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    WriteFile("TARVIK_1.INI", bytes);
    ASSERT_TRUE(LoadPlacementList(files, setFile.dir, setFile.setFileName, list));
    editor.ShowNothingSelected();
    editor.SetText1(texts::kPromptText);
    ExpectInStep("after loading");
  }

  // Rows, entries and count name the same entries; the edit field shows the selected row; with
  // nothing selected the editor's controls are disabled.
  void ExpectInStep(const std::string& where) {
    ASSERT_EQ(list.EntryCount, static_cast<int>(list.Rows.size())) << where;
    for (std::size_t i = 0; i < list.Rows.size(); ++i) {
      const Text& row = list.Rows[i];
      const Text& place = list.EntryPlace[i];
      const Text& title = list.EntryTitle[i];
      // Split at the first colon as typed, or the way loading splits the row.
      const bool asTyped = place.find(U':') == Text::npos && EntryLine(place, title) == row;
      const EntryParts loaded = SplitLoadedLine(row);
      const bool asLoaded = loaded.place == place && loaded.title == title;
      EXPECT_TRUE(asTyped || asLoaded) << where << ": row " << i << " " << text::ToUtf8(row) << " entry "
                                       << text::ToUtf8(place) << " | " << text::ToUtf8(title);
    }
    if (form.list1Selected >= 0) {
      ASSERT_LT(form.list1Selected, static_cast<int>(list.Rows.size())) << where;
      EXPECT_EQ(form.text1, list.Rows[static_cast<std::size_t>(form.list1Selected)]) << where;
      EXPECT_TRUE(form.text1Enabled && form.command2Enabled && form.command3Enabled && form.command5Enabled) << where;
    } else {
      EXPECT_FALSE(form.text1Enabled || form.command2Enabled || form.command3Enabled || form.command5Enabled) << where;
      EXPECT_EQ(form.command5Caption, U"非対象") << where;
    }
  }

  void Select(int row) {
    editor.Select(row);
    ExpectInStep("after selecting row " + std::to_string(row));
  }
  void Type(const Text& text) {
    editor.Text1Edited(text);
    ExpectInStep("after typing " + text::ToUtf8(text));
  }
  void Capture() {
    editor.Capture(windows, captureHost);
    ExpectInStep("after Capture");
  }
  std::vector<Text> Texts() const {
    std::vector<Text> out;
    for (const auto& m : boxes.shown) out.push_back(m.text);
    return out;
  }
};

TEST_F(EntryEditorTest, SelectionLoadsTheLineAndWarnsOfBadSeparators) {
  struct Case {
    const char* line;
    const char32_t* caption;
    bool warns;
  };
  const Case cases[] = {
      {"0100,0200,0300,0400:Editor", U"非対象", false},
      {"0100,0200,0300;0400:Editor", U"非対象", true},
      {"*******************:Editor", U"対象", false},
      {"0100,0200,0300,0400Editor", U"非対象", true},  // no colon: a hand-edited set file
      {"0100,0200", U"非対象", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    boxes.shown.clear();
    state.ListChanged.clear();
    Load({"0500,0500,0500,0500:Other", c.line});
    Select(0);
    Select(1);
    EXPECT_EQ(form.text1, text::FromUtf8(c.line));
    EXPECT_EQ(form.text1Caret, 20);
    EXPECT_TRUE(form.text1Focus);
    EXPECT_EQ(form.command5Caption, c.caption);
    EXPECT_EQ(state.ListChanged, U"");
    if (c.warns) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, kCommaColon);
      EXPECT_EQ(boxes.shown[0].title, U"設定");
      EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

TEST_F(EntryEditorTest, NonTargetToggleRemembersThePlaceOnlyUntilTheNextSelection) {
  Load({"0100,0200,0300,0400:Editor", "*******************:Setup"});
  Select(0);
  editor.ToggleNonTarget();
  ExpectInStep("after the first toggle");
  EXPECT_EQ(form.text1, kMarkerLine + U"Editor");
  EXPECT_EQ(list.EntryPlace[0], kNonTargetMarker);
  EXPECT_EQ(form.command5Caption, U"対象");
  EXPECT_EQ(state.ListChanged, U"ON");
  editor.ToggleNonTarget();
  ExpectInStep("after the second toggle");
  EXPECT_EQ(form.text1, U"0100,0200,0300,0400:Editor");
  EXPECT_EQ(list.EntryPlace[0], U"0100,0200,0300,0400");
  EXPECT_EQ(form.command5Caption, U"非対象");

  // An entry that was non-target when selected gets the new-entry place back.
  Select(1);
  EXPECT_EQ(form.command5Caption, U"対象");
  editor.ToggleNonTarget();
  ExpectInStep("after toggling the non-target entry");
  EXPECT_EQ(form.text1, U"0000,0000,0000,0000:Setup");
  EXPECT_EQ(form.command5Caption, U"非対象");

  // A selection in between forgets the replaced place, even a reselection of the same line.
  Select(0);
  editor.ToggleNonTarget();
  editor.Text1KeyDown(38);  // Up on the first line selects it again
  editor.ToggleNonTarget();
  ExpectInStep("after toggling across a reselection");
  EXPECT_EQ(form.text1, U"0000,0000,0000,0000:Editor");
}

TEST_F(EntryEditorTest, AnEditWithoutAColonIsRefused) {
  Load({"0100,0200,0300,0400:Editor", "0500,0500,0500,0500:Other"});
  Select(1);
  Select(0);
  Type(U"0100,0200,0300,0400Editor");
  EXPECT_EQ(form.text1, U"0100,0200,0300,0400:Editor");
  EXPECT_EQ(form.text1Caret, 19);  // just before the colon
  EXPECT_EQ(list.Rows[0], U"0100,0200,0300,0400:Editor");
  EXPECT_EQ(list.EntryTitle[0], U"Editor");
  EXPECT_EQ(state.ListChanged, U"ON");

  // The refusal goes back to the last text that had a colon, not to the line as loaded.
  Type(U"0100,0200,0300,0400:Edit");
  Type(U"0100,0200,0300,0400Edit");
  EXPECT_EQ(form.text1, U"0100,0200,0300,0400:Edit");
  EXPECT_EQ(list.EntryTitle[0], U"Edit");

  // Deleting the whole title keeps the place field and the colon.
  Type(U"0100,0200,0300,0400:");
  EXPECT_EQ(list.EntryPlace[0], U"0100,0200,0300,0400");
  EXPECT_EQ(list.EntryTitle[0], U"");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0200,0300,0400:\r\n0500,0500,0500,0500:Other\r\n");
}

TEST_F(EntryEditorTest, RefusalNeverCopiesTheLineShownBefore) {
  // After a Delete the edit field shows the prompt text; a line equal to it, selected next,
  // brings no change of the edit field. Its refusal must still go back to its own text.
  const std::string prompt = text::ToUtf8(texts::kPromptText);
  Load({prompt, "0500,0500,0500,0500:Other"});
  Select(1);
  editor.Delete();
  Select(0);
  Type(U"wwww,hhhh,xxxx,yyyy移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
  EXPECT_EQ(list.Rows[0], U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
  EXPECT_EQ(form.text1, U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
}

TEST_F(EntryEditorTest, ColonlessLineFromAHandEditedFileCanBeRepaired) {
  Load({"0100,0200,0300,0400:Editor", "0500,0600,0700,0800Viewer"});
  Select(0);
  Select(1);
  ASSERT_EQ(Texts(), std::vector<Text>{kCommaColon});
  // Typing that leaves it without a colon is refused; the line keeps its own text, never the
  // text of the line edited before.
  Type(U"0500,0600,0700,0800 Viewer");
  EXPECT_EQ(form.text1, U"0500,0600,0700,0800Viewer");
  EXPECT_EQ(list.Rows[1], U"0500,0600,0700,0800Viewer");
  EXPECT_EQ(list.Rows[0], U"0100,0200,0300,0400:Editor");
  EXPECT_EQ(form.text1Caret, 19);  // where the colon belongs
  // Non-target has no place field to swap in it: it only warns again.
  boxes.shown.clear();
  editor.ToggleNonTarget();
  ExpectInStep("after Non-target on the line without a colon");
  EXPECT_EQ(list.Rows[1], U"0500,0600,0700,0800Viewer");
  EXPECT_EQ(list.EntryPlace[1], U"0500,0600,0700,0800");
  EXPECT_EQ(Texts(), std::vector<Text>{kCommaColon});
  // A colon repairs it.
  Type(U"0500,0600,0700,0800:Viewer");
  EXPECT_EQ(list.EntryPlace[1], U"0500,0600,0700,0800");
  EXPECT_EQ(list.EntryTitle[1], U"Viewer");
  Type(U"0500,0600,0700,0800Viewer");  // and from now on the repaired text is the good one
  EXPECT_EQ(form.text1, U"0500,0600,0700,0800:Viewer");
  boxes.shown.clear();
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Texts(), std::vector<Text>{kSaved});
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0200,0300,0400:Editor\r\n0500,0600,0700,0800:Viewer\r\n");
}

TEST_F(EntryEditorTest, AddAppendsAndSelectsANewEntry) {
  Load({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
  editor.Add();
  ExpectInStep("after Add");
  EXPECT_EQ(list.EntryCount, 4);
  EXPECT_EQ(list.Rows[3], U"0000,0000,0000,0000:");
  EXPECT_EQ(list.EntryPlace[3], U"0000,0000,0000,0000");
  EXPECT_EQ(list.EntryTitle[3], U"");
  EXPECT_EQ(form.list1Selected, 3);
  EXPECT_EQ(form.text1, U"0000,0000,0000,0000:");
  EXPECT_TRUE(form.text1Focus);
  EXPECT_EQ(form.text1Caret, 20);
  EXPECT_EQ(state.ListChanged, U"ON");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EntryEditorTest, AddRefusesWhenAll201SlotsAreInUse) {
  Load(std::vector<std::string>(200, "0100,0100,0100,0100:A"));
  editor.Add();  // the 201st entry fits
  ASSERT_EQ(list.EntryCount, 201);
  editor.Select(5);
  state.ListChanged = U"OFF";
  editor.Add();
  ExpectInStep("after the refused Add");
  EXPECT_EQ(list.EntryCount, 201);
  EXPECT_EQ(form.list1Selected, 5);
  EXPECT_EQ(state.ListChanged, U"OFF");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find(U"201"), Text::npos);
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
}

TEST_F(EntryEditorTest, ArrowKeysMoveTheSelectionAndReloadAtTheEnds) {
  struct Case {
    int from, key, to;
  };
  const Case cases[] = {{0, 40, 1}, {1, 38, 0}, {2, 40, 2}, {0, 38, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    Load({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
    Select(c.from);
    editor.ToggleNonTarget();  // the reload at an end shows in the forgotten place
    editor.Text1KeyDown(c.key);
    ExpectInStep("after the key");
    EXPECT_EQ(form.list1Selected, c.to);
    EXPECT_TRUE(form.text1Focus);
    EXPECT_EQ(form.text1Caret, 20);
    if (c.from == c.to) {
      editor.ToggleNonTarget();
      EXPECT_EQ(form.text1.substr(0, 20), U"0000,0000,0000,0000:");
    }
  }
  // Other keys are left alone.
  Select(1);
  editor.Text1KeyDown(37);
  EXPECT_EQ(form.list1Selected, 1);
}

TEST_F(EntryEditorTest, CaptureTakesTheForegroundWindowsPlace) {
  struct Case {
    const char* what;
    Rect rect;
    Text title;
    bool minimised = false;
    bool visible = true;
    Text expected;  // the edit field afterwards; empty: a message and no change
    const char32_t* message = nullptr;
  };
  const Case cases[] = {
      {"beyond the top left", {-4, -4, 1028, 772}, U"Editor", false, true, U"1027,0771,0001,0001:Editor"},
      {"wider than four digits", {10, 20, 12355, 520}, U"Wide", false, true, U"2345,0500,0010,0020:Wide"},
      {"left and top 0 become 1", {0, 0, 301, 201}, U" Blanks kept ", false, true, U"0300,0200,0001,0001: Blanks kept "},
      // On a monitor left of or above the screen (the primary monitor): at the screen's edge, with
      // the window's own size once nothing of it is on the screen.
      {"partly left of the screen", {-100, 50, 300, 250}, U"Half", false, true, U"0299,0200,0001,0050:Half"},
      {"wholly left of the screen", {-1180, 50, -980, 250}, U"Left", false, true, U"0200,0200,0001,0050:Left"},
      {"wholly above the screen", {100, -700, 400, -500}, U"Above", false, true, U"0300,0200,0100,0001:Above"},
      {"ending at the screen's edge", {-300, 10, 0, 110}, U"Edge", false, true, U"0300,0100,0001,0010:Edge"},
      {"title cut at a NUL", {5, 5, 105, 105}, Text(U"Term\0inal", 9), false, true, U"0100,0100,0005,0005:Term"},
      {"line breaks and controls become spaces", {5, 5, 105, 105}, U"Evil\r\n*******************:\t\x7f\u0085\u2028\u2029\x1b.",
       false, true, U"0100,0100,0005,0005:Evil  *******************:      ."},
      {"minimised", {0, 0, 100, 100}, U"Editor", true, true, U"", kNoActiveWindow},
      {"invisible", {0, 0, 100, 100}, U"Editor", false, false, U"", kNoActiveWindow},
      {"without a title", {0, 0, 100, 100}, U"", false, true, U"", kInvalidWindow},
      {"title of blanks only", {0, 0, 100, 100}, U"   ", false, true, U"", kInvalidWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    windows.calls.clear();
    state.ListChanged.clear();
    Load({"0100,0200,0300,0400:Old"});
    Select(0);
    FakeWindow fw;
    fw.title = c.title;
    fw.rect = c.rect;
    fw.minimised = c.minimised;
    fw.visible = c.visible;
    const WindowHandle w = windows.Add(fw);
    // The window comes to the foreground while the main window is hidden.
    captureHost.duringWait = [&] { windows.foreground = w; };
    Capture();
    if (c.message == nullptr) {
      EXPECT_EQ(form.text1, c.expected);
      EXPECT_EQ(list.Rows[0], c.expected);
      EXPECT_EQ(state.ListChanged, U"ON");
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(form.text1, U"0100,0200,0300,0400:Old");
      EXPECT_EQ(state.ListChanged, U"");
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, c.message);
      EXPECT_EQ(boxes.shown[0].title, U"サイズ取込み");
    }
    // The watch timer is stopped and the main window hidden for the whole capture, messages
    // included.
    const auto& log = windows.calls;
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{"StopTimer1", "HideMainWindow", "WaitOneSecond"}));
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"ShowMainWindow", "StartTimer1"}));
    EXPECT_TRUE(form.text1Focus);
    windows.Destroy(w);
  }
}

TEST_F(EntryEditorTest, CaptureWithoutAForegroundWindowOrOfTheSamePlaceChangesNothing) {
  Load({"0100,0200,0300,0400:Old"});
  Select(0);
  Capture();
  EXPECT_EQ(Texts(), std::vector<Text>{kNoActiveWindow});
  EXPECT_EQ(state.ListChanged, U"");
  // The same text as loaded is no change.
  FakeWindow fw;
  fw.title = U"Old";
  fw.rect = {300, 400, 400, 600};
  windows.foreground = windows.Add(fw);
  boxes.shown.clear();
  Capture();
  EXPECT_EQ(form.text1, U"0100,0200,0300,0400:Old");
  EXPECT_EQ(state.ListChanged, U"");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EntryEditorTest, DeleteOfTheOnlyLineLeavesNothingSelected) {
  Load({"0100,0200,0300,0400:Editor"});
  Select(0);
  editor.Delete();
  ExpectInStep("after Delete");
  EXPECT_TRUE(list.Rows.empty());
  EXPECT_EQ(list.EntryCount, 0);
  EXPECT_EQ(form.list1Selected, -1);
  EXPECT_EQ(form.text1, U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
  EXPECT_FALSE(form.text1Focus);
  EXPECT_TRUE(form.list1Focus);
  EXPECT_EQ(state.ListChanged, U"ON");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "");
}

// A title with a line break, captured and saved, is one entry when the list is loaded again;
// no empty non-target entry comes out of it to keep every titled window from being placed.
TEST_F(EntryEditorTest, CapturedOrPastedLineBreaksStayInOneEntry) {
  Load({"0100,0200,0300,0400:Old", "0100,0200,0300,0400:Other"});
  Select(0);
  FakeWindow fw;
  fw.title = U"Evil\r\n*******************:";
  fw.rect = {5, 5, 105, 105};
  windows.foreground = windows.Add(fw);
  Capture();
  Select(1);
  Type(U"0100,0200,0300,0400:Pasted\n*******************:\u2028x");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"),
            "0100,0100,0005,0005:Evil  *******************:\r\n0100,0200,0300,0400:Pasted *******************: x\r\n");
  ASSERT_TRUE(LoadPlacementList(files, setFile.dir, setFile.setFileName, list));
  EXPECT_EQ(list.EntryCount, 2);
  EXPECT_EQ(MatchWindow(list, U"Evil  *******************:", U"app.App"), 0) << "no entry cancels every title";
}

TEST_F(EntryEditorTest, TypedBlanksAroundATitleStayUntilADeleteRebuildsTheEntries) {
  Load({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
  Select(1);
  Type(U"0200,0200,0200,0200:  Editor ");
  EXPECT_EQ(list.EntryTitle[1], U"  Editor ");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:A\r\n0200,0200,0200,0200:  Editor \r\n0300,0300,0300,0300:C\r\n");

  Select(0);
  editor.Delete();
  ExpectInStep("after Delete");
  EXPECT_EQ(list.Rows, (std::vector<Text>{U"0200,0200,0200,0200:  Editor ", U"0300,0300,0300,0300:C"}));
  EXPECT_EQ(list.EntryPlace[0], U"0200,0200,0200,0200");
  EXPECT_EQ(list.EntryTitle[0], U"Editor");
  EXPECT_EQ(list.EntryTitle[1], U"C");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0200,0200,0200,0200:Editor\r\n0300,0300,0300,0300:C\r\n");
}

TEST_F(EntryEditorTest, SaveWritesAndTellsOrSelectsTheLastBadLine) {
  Load({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
  Select(0);
  Type(U"0100,0100,0100,0100:Edited");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Texts(), std::vector<Text>{kSaved});
  EXPECT_EQ(boxes.shown[0].title, U"設定保存");
  EXPECT_EQ(state.ListChanged, U"OFF");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n0200,0200,0200,0200:B\r\n0300,0300,0300,0300:C\r\n");

  // Two bad lines: both are written, the last is selected with the warning, and no success.
  Select(0);
  Type(U"0100.0100,0100,0100:Edited");
  Select(2);
  Type(U"300,300,300,300:C");
  Select(1);
  boxes.shown.clear();
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Texts(), std::vector<Text>{kCommaColon});
  EXPECT_EQ(form.list1Selected, 2);
  EXPECT_EQ(form.text1, U"300,300,300,300:C");
  EXPECT_EQ(state.ListChanged, U"OFF");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100.0100,0100,0100:Edited\r\n0200,0200,0200,0200:B\r\n300,300,300,300:C\r\n");

  // Once the lines are mended, the report of the earlier save is gone.
  Select(0);
  Type(U"0100,0100,0100,0100:Edited");
  Select(2);
  Type(U"0300,0300,0300,0300:C");
  boxes.shown.clear();
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Texts(), std::vector<Text>{kSaved});
}

TEST_F(EntryEditorTest, SaveFromTheExitPromptShowsNoSuccess) {
  Load({"0100,0100,0100,0100:A"});
  Select(0);
  Type(U"0100,0100,0100,0100:Edited");
  boxes.answers = {kAnswerYes};
  ASSERT_TRUE(RunUnloadStep(Parts()));
  EXPECT_EQ(Texts(), std::vector<Text>{U"変更した設定を保存しますか？"});
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n");
  EXPECT_EQ(state.ListChanged, U"OFF");
  EXPECT_TRUE(host.exited);
}

TEST_F(EntryEditorTest, SaveThatCannotWriteSaysSoAndKeepsTheChanges) {
  Load({"0100,0100,0100,0100:A", "0200.0200,0200,0200:Bad"});
  // Nothing can be created here, not even by root.
  setFile.dir = "/proc/self/tarvik/";
  for (const char32_t* tag : {U"", U"END"}) {
    SCOPED_TRACE(text::ToUtf8(tag));
    state.MainWindowTag = tag;
    Select(0);
    Type(U"0100,0100,0100,0100:Edited");
    boxes.shown.clear();
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(U"/proc/self/tarvik/TARVIK_1.INI"), Text::npos);
    EXPECT_NE(boxes.shown[0].text, kSaved);
    EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
    EXPECT_EQ(state.ListChanged, U"ON");
    EXPECT_EQ(form.list1Selected, 0);
  }
  // The failed saves found the bad line too; once it is mended, nothing of their report is left.
  state.MainWindowTag.clear();
  setFile.dir = dir.string() + "/";
  Select(1);
  Type(U"0200,0200,0200,0200:Good");
  boxes.shown.clear();
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Texts(), std::vector<Text>{kSaved});
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0100,0100,0100,0100:Edited\r\n0200,0200,0200,0200:Good\r\n");
}

}  // namespace
}  // namespace tarvik::testing
