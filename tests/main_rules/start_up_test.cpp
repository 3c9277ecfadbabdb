/*
 * Runs the load step from an empty directory, from stored profiles and as a second instance, and
 * checks what it leaves in the form, state, profile, files and host. Each test prepares files,
 * profile values or fake windows first, because the step reads them once as it runs. A true result
 * means that the program goes on; the second-instance tests also see false together with the exit
 * request. The set choice, the font step and the change of screen size are called directly as
 * well, with small inputs of their own.
 */
#include "main_window_fixture.h"

namespace tarvik::testing {
namespace {

using StartUp = MainWindowFixture;

// With no set file present the step creates an empty one, shows the first-run message and fills in
// defaults. The list of writes at the end also fixes their order: the font comes before the set
// number.
TEST_F(StartUp, FirstStartInAnEmptyDirectory) {
  ASSERT_TRUE(RunLoadStep(Parts()));
  // This would pass for a missing file too; the next line settles that the file was really
  // created.
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "");
  ASSERT_TRUE(std::filesystem::exists(dir / "TARVIK_1.INI"));
  EXPECT_EQ(Titles(), (std::vector<Text>{U"TARVIK 初期メッセージ"}));
  EXPECT_EQ(boxes.shown[0].text, U"まず始めに、設定を行って下さい。（追加ボタン）");
  EXPECT_EQ(profile.Get("File_No"), "1");
  // The value is a two-digit size followed directly by the face name, so size 9 is stored as 09.
  EXPECT_EQ(profile.Get("FontSet"), "09DejaVu Sans");
  EXPECT_EQ(state.FormFontName, U"DejaVu Sans");
  EXPECT_EQ(state.FormFontSize, 9);
  EXPECT_EQ(state.TrayMode, U"ON");
  EXPECT_EQ(host.trayAdds, 1);
  EXPECT_TRUE(form.wintask.checked);
  EXPECT_FALSE(form.popupInMenuBar);
  EXPECT_EQ(form.option1Selected, 0);
  EXPECT_TRUE(form.pop[0].checked);
  EXPECT_EQ(form.pop[0].caption, U"設定 １ に 変更");
  EXPECT_EQ(form.pop[8].caption, U"設定 ９    〃");
  EXPECT_FALSE(form.check2.checked || form.check5.checked || form.ICONST.checked || form.MAXRESET.checked);
  EXPECT_FALSE(form.check1.enabled);
  // The host answers in twips: 1024 * 15 divided by 15 per pixel gives 1024. The height 768 is
  // padded to four digits, the form in which entries hold their numbers.
  EXPECT_EQ(form.label2, U"Screen Width = 1024 , Height = 0768    数値は必ず４桁");
  EXPECT_EQ(state.ScreenWidth, 1024);
  EXPECT_EQ(state.ScreenHeight, 768);
  EXPECT_FALSE(state.QuickMove);
  EXPECT_EQ(form.text1, U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
  EXPECT_FALSE(form.text1Enabled);
  EXPECT_EQ(host.fontApplied, 1);
  EXPECT_EQ(host.centred, 1);
  EXPECT_FALSE(host.exited);
  // The options of the other branch are not read at a first start.
  EXPECT_EQ(profile.writes, (std::vector<std::string>{"FontSet=09DejaVu Sans", "File_No=1", "File_No=1"}));
}

// The old file is renamed rather than copied, and no first-run message appears because set 1 then
// exists. The lower-case name is found as well.
TEST_F(StartUp, LegacySetFileBecomesTheActiveSetFile) {
  WriteFile("tarvik.ini", "0640,0480,0100,0050:Editor\r\n");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "tarvik.ini"));
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0640,0480,0100,0050:Editor\r\n");
  ASSERT_EQ(list.EntryCount, 1);
  EXPECT_EQ(list.EntryTitle[0], U"Editor");
}

// With both files present neither is touched. The one message names both, and the list comes from
// the numbered file.
TEST_F(StartUp, LegacySetFileNeverReplacesAnExistingSetFile) {
  WriteFile("TARVIK.INI", "0001,0001,0001,0001:Old\r\n");
  WriteFile("TARVIK_1.INI", "0002,0002,0002,0002:New\r\n");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(ReadFile("TARVIK.INI"), "0001,0001,0001,0001:Old\r\n");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0002,0002,0002,0002:New\r\n");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
  const std::string shown = text::ToUtf8(boxes.shown[0].text);
  EXPECT_NE(shown.find("TARVIK.INI"), std::string::npos);
  EXPECT_NE(shown.find("TARVIK_1.INI"), std::string::npos);
  EXPECT_EQ(list.EntryTitle[0], U"New");
}

TEST_F(StartUp, SetNumberFromProfileAndCommandLine) {
  // One digit after the switch counts, so /f=12 gives 1. A zero, a letter or nothing leaves the
  // profile's 5. The first /f= decides even when it is unusable, so "/f=a /f=3" also gives 5.
  struct Case {
    int fromProfile;
    Text commandLine;
    int expected;
  } cases[] = {
      {5, U"", 5}, {5, U"/f=3", 3}, {5, U"/s /f=3", 3}, {5, U"/f=12", 1},
      {5, U"/f=0", 5}, {5, U"/f=a", 5}, {5, U"/f=", 5}, {5, U"/f=a /f=3", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseSetAtStartUp(c.fromProfile, c.commandLine), c.expected) << text::ToUtf8(c.commandLine);
  }
  // The profile holds no usable number here, and the upper-case switch supplies 3, which is then
  // stored.
  profile.Set("File_No", "x");
  host.commandLine = U"/F=3";
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(profile.Get("File_No"), "3");
  EXPECT_TRUE(std::filesystem::exists(dir / "TARVIK_3.INI"));
  EXPECT_TRUE(form.pop[2].checked);
}

TEST_F(StartUp, EveryOptionOnKeepsTheExclusions) {
  // An existing set file, even an empty one, makes this an ordinary start, so the stored options
  // are read.
  WriteFile("TARVIK_1.INI", "");
  for (const char* key : {"AllTime", "SameWin", "TimeLag", "SCRkido", "Only1st", "ICReset", "IcoMode", "JihoMod", "MXReset", "QuickMove"})
    profile.Set(key, "ON");
  // 75 is cut to the upper limit of 60 seconds. The 15abc below is read up to its first non-digit,
  // giving 15.
  profile.Set("SetTime", "75");
  profile.Set("WinLeft", "15abc");
  profile.Set("WinPosL", "ON");
  profile.Set("STName2", "Work");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_TRUE(form.check2.checked);
  EXPECT_TRUE(form.check3.checked);
  EXPECT_TRUE(form.check4.checked);
  EXPECT_TRUE(form.check6.checked);
  // Only1st and ICReset are stored as ON, yet both boxes stay clear when the other options are on
  // too. With those two and no competing option, the test of the first-time option below finds
  // both checked.
  EXPECT_FALSE(form.check5.checked);
  EXPECT_FALSE(form.check1.checked);
  EXPECT_FALSE(form.check1.enabled);
  EXPECT_TRUE(form.ICONST.checked);
  EXPECT_EQ(form.showState, WindowShowState::Minimised);
  EXPECT_TRUE(form.JIHO.checked);
  EXPECT_TRUE(form.MAXRESET.checked);
  EXPECT_EQ(state.MaxResetMode, U"ON");
  EXPECT_TRUE(state.QuickMove);
  EXPECT_EQ(state.DelaySeconds, 60);
  EXPECT_EQ(state.OffsetLeft, 15);
  EXPECT_EQ(state.BesideRight, U"ON");
  EXPECT_EQ(form.pop[1].caption, U"Work");
  EXPECT_EQ(form.pop[0].caption, U"設定  1\u3000に変更");
  EXPECT_TRUE(boxes.shown.empty());  // no explanation of the corner during start-up
}

// The two values are the ends of the 32-bit int range, so they still parse and must then be
// clamped to 1000 and 0.
TEST_F(StartUp, OffsetsOutOfTheirRangeAreClamped) {
  WriteFile("TARVIK_1.INI", "");
  profile.Set("WinLeft", "2147483647");
  profile.Set("Win_Top", "-2147483648");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(state.OffsetLeft, 1000);
  EXPECT_EQ(state.OffsetTop, 0);
}

TEST_F(StartUp, FirstTimeOnlyWithReturnFromIconAndSlashS) {
  WriteFile("TARVIK_1.INI", "");
  profile.Set("Only1st", "ON");
  profile.Set("ICReset", "ON");
  profile.Set("IcoMode", "ON");
  profile.Set("AllTime", "on");  // only the exact "ON" checks
  // The switch overrides the stored IcoMode: the window starts in the normal state even though the
  // profile asks for minimised.
  host.commandLine = U"/S";
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_FALSE(form.check2.checked);
  EXPECT_TRUE(form.check5.checked);
  EXPECT_TRUE(form.check1.checked);
  EXPECT_TRUE(form.check1.enabled);
  EXPECT_EQ(form.showState, WindowShowState::Normal);
  EXPECT_EQ(profile.Get("Only1st"), "ON");
  EXPECT_EQ(profile.Get("ICReset"), "ON");
}

// No set file is written here, so this also shows that MainWin and HideIco are read at a first
// start. Their defaults lie on opposite sides: an unknown value leaves the tray on and the hiding
// of the icon off.
TEST_F(StartUp, TrayOnUnlessExactlyOffAndHideIconOnlyWhenOn) {
  profile.Set("MainWin", "off");
  profile.Set("HideIco", "maybe");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(state.TrayMode, U"ON");
  EXPECT_EQ(state.HideIconMode, U"OFF");
  EXPECT_FALSE(form.HICON.checked);
}

// With the tray off no icon is added, and the application window is hidden instead; unloading
// shows it again.
TEST_F(StartUp, TrayOffHidesTheApplicationWindow) {
  profile.Set("MainWin", "OFF");
  profile.Set("HideIco", "ON");
  ASSERT_TRUE(RunLoadStep(Parts()));
  EXPECT_EQ(state.TrayMode, U"OFF");
  EXPECT_EQ(host.trayAdds, 0);
  EXPECT_EQ(host.applicationWindowShown, (std::vector<bool>{false}));
  EXPECT_EQ(state.HideIconMode, U"ON");
  EXPECT_TRUE(form.HICON.checked);
}

// The running instance's main window is the one its mark names. A window of the program that
// bears the main window's class and a caption of it (a closed menu's) is never taken for it.
TEST_F(StartUp, SecondInstanceBringsTheMarkedWindowForwardOrAsks) {
  host.anotherInstance = true;
  // Three windows are set up: an unrelated one in the foreground, a hidden menu window with a main
  // window's class and caption, and the real main window. The mark held by the host names the last
  // of them.
  const WindowHandle other = windows.Add({.title = U"Editor", .className = U"x.X"});
  const WindowHandle menu = windows.Add({.title = U"Tarvik32", .className = U"tarvik32.Tarvik32", .visible = false});
  const WindowHandle first = windows.Add({.title = U"Tarvik 32", .className = U"tarvik32.Tarvik32"});
  host.runningMainWindow = first;
  windows.foreground = other;
  EXPECT_FALSE(RunLoadStep(Parts()));
  EXPECT_TRUE(host.exited);
  EXPECT_EQ(windows.foreground, first);
  EXPECT_EQ(host.appliedCaptions, (std::vector<Text>{U"Tarvik2"}));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(profile.writes.empty());
  EXPECT_EQ(host.trayAdds, 0);

  // The first instance minimised, or minimised and hidden: restored and brought forward. The
  // first instance restores its window itself when it can be asked to; only when it cannot is
  // its window restored from here.
  for (const bool answers : {false, true}) {
    // Each round puts the window back into its minimised state, because the round before may have
    // restored it.
    for (const bool hidden : {false, true}) {
      host.exited = false;
      host.runningInstanceAnswers = answers;
      windows.foreground = other;
      windows[first].title = U"Tarvik32";
      windows[first].minimised = true;
      windows[first].visible = !hidden;
      // The counts add up over the four rounds, so each round compares with the value it started
      // from.
      const int restores = windows[first].restores;
      const int requests = host.restoreRequests;
      EXPECT_FALSE(RunLoadStep(Parts()));
      EXPECT_TRUE(host.exited);
      EXPECT_EQ(windows[first].restores, restores + (answers ? 0 : 1));
      EXPECT_EQ(host.restoreRequests, requests + (answers ? 1 : 0));
      // The fake host counts a request without touching the window. A hidden window therefore
      // stays hidden when the instance answers (true, true gives false) and becomes visible when
      // it is restored from here.
      EXPECT_EQ(windows[first].visible, !answers || !hidden);
      EXPECT_EQ(windows[first].minimised, answers);
      EXPECT_EQ(windows.foreground, first);
    }
  }
  host.runningInstanceAnswers = false;
  windows[first].minimised = false;
  windows[first].visible = true;
  EXPECT_EQ(windows[menu].restores, 0);
  EXPECT_FALSE(windows[menu].visible);

  // The first instance's window is the foreground window itself: the user is asked.
  host.exited = false;
  // Bringing the window forward would change nothing here, so the step falls back to the question;
  // No ends this instance.
  windows.foreground = first;
  boxes.answers = {kAnswerNo};
  EXPECT_FALSE(RunLoadStep(Parts()));
  EXPECT_TRUE(host.exited);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"既に、TARVIK32.EXE が起動されています！\r\nそれでも強行に起動しますか？");
  EXPECT_EQ(boxes.shown[0].title, U"Tarvik");
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Question);

  // Yes lets the second instance carry on with the whole load step, so no exit is requested.
  host.exited = false;
  boxes.answers = {kAnswerYes};
  EXPECT_TRUE(RunLoadStep(Parts()));
  EXPECT_FALSE(host.exited);
}

// No marked window (the running instance has not named one yet, or it is gone): the user is
// asked, and the windows that look like a main window are left alone.
TEST_F(StartUp, SecondInstanceWithoutAMarkedWindowAsks) {
  host.anotherInstance = true;
  const WindowHandle menu = windows.Add({.title = U"Tarvik32", .className = U"tarvik32.Tarvik32", .visible = false});
  const WindowHandle lookalike = windows.Add({.title = U"Tarvik 32", .className = U"tarvik32.Tarvik32"});
  // 0 means that no window was named, and 0x7777 is a handle that belongs to none of the windows
  // added here. Both must lead to the question.
  for (const WindowHandle mark : {WindowHandle{0}, WindowHandle{0x7777}}) {
    host.runningMainWindow = mark;
    host.exited = false;
    boxes.shown.clear();
    boxes.answers = {kAnswerNo};
    EXPECT_FALSE(RunLoadStep(Parts()));
    EXPECT_TRUE(host.exited);
    EXPECT_EQ(boxes.shown.size(), 1u);
  }
  EXPECT_EQ(windows[menu].restores, 0);
  EXPECT_FALSE(windows[menu].visible);
  EXPECT_EQ(windows[lookalike].foregroundRequests, 0);
}

TEST_F(StartUp, SetFileThatCannotBeCreatedKeepsTheProgramRunning) {
  // Nobody, root included, can create files there.
  host.programDir = "/proc/self/tarvik/";
  ASSERT_TRUE(RunLoadStep(Parts()));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(text::ToUtf8(boxes.shown[0].text).find("TARVIK_1.INI"), std::string::npos);
  // The set exists in memory alone, so the flag stays raised to mark it as unsaved.
  EXPECT_EQ(state.ListChanged, U"ON");
}

// The first program font: a stored FontSet is used as stored; without one, the icon-title face
// of [Desktop] when the profile names it, otherwise the face the desktop answers with (the one
// that draws Japanese for its family), at size 9.
TEST_F(StartUp, FontStepUsesAStoredValueAsStoredAndOtherwiseTheDesktopsFace) {
  // An empty stored string leaves FontSet out of the file altogether. The second row also shows
  // that IconTitleSize=11 is ignored: the size is 9 there as well.
  const struct {
    const char* stored;
    const char* desktopSection;
    const char* fontSet;
    const char32_t* face;
    int size;
  } cases[] = {
      {"10Noto Sans CJK JP", "", "10Noto Sans CJK JP", U"Noto Sans CJK JP", 10},
      {"", "IconTitleFaceName=VL Gothic\nIconTitleSize=11\n", "09VL Gothic", U"VL Gothic", 9},
      {"", "", "09DejaVu Sans", U"DejaVu Sans", 9},
  };
  for (const auto& c : cases) {
    const std::string ini = std::string("[Desktop]\n") + c.desktopSection + "[Tarvik]\n" +
                            (*c.stored ? std::string("FontSet=") + c.stored + "\n" : std::string());
    std::filesystem::create_directories(dir / "windows");
    WriteFile("windows/WIN.INI", ini);
    // Each case gets its own store and state, so a font chosen in one round cannot count as stored
    // in the next.
    RecordingProfileStore store((dir / "windows" / "WIN.INI").string());
    ProgramState fresh;
    RunFontStep(store, host, fresh);
    EXPECT_EQ(store.Get("FontSet"), c.fontSet) << c.fontSet;
    // Both sides are true for a stored value, which must not be written back, and false when the
    // step had to choose and store a font.
    EXPECT_EQ(store.writes.empty(), *c.stored != 0) << c.fontSet;
    EXPECT_EQ(fresh.FormFontName, c.face) << c.fontSet;
    EXPECT_EQ(fresh.FormFontSize, c.size) << c.fontSet;
  }
}

// Uses no fixture, since the rule needs nothing but a rectangle, the state and the form.
TEST(FollowScreenSize, ANewScreenSizeBecomesTheProgramsAndItsLine) {
  ProgramState state;
  Form1Model form;
  state.ScreenWidth = 1024;
  state.ScreenHeight = 768;
  form.label2 = U"as shown";
  FollowScreenSize(Rect{0, 0, 1024, 768}, state, form);
  EXPECT_EQ(form.label2, U"as shown") << "the same size leaves the line alone";
  // The rectangle starts left of the origin, so the width has to be right minus left: 640 -
  // (-1280) = 1920. Taking the right edge alone would give 640.
  FollowScreenSize(Rect{-1280, 0, 640, 1024}, state, form);
  EXPECT_EQ(state.ScreenWidth, 1920);
  EXPECT_EQ(state.ScreenHeight, 1024);
  EXPECT_EQ(form.label2, U"Screen Width = 1920 , Height = 1024    数値は必ず４桁");
}

}  // namespace
}  // namespace tarvik::testing
