#include "extras/hourly_chime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "extras/clock_line.h"
#include "extras_fakes.h"
#include "fakes/fake_window_system.h"
#include "platform/posix/posix_files.h"
#include "settings/temp_dir.h"
#include "watch/watch_cycle.h"

namespace tarvik {
namespace {

// The build tree: the shipped files lie beside the program.
ProgramLayout BesideTheProgram(const std::string& dir) { return ProgramLayout{false, dir, {dir}}; }

using namespace tarvik::testing;

constexpr LocalTime kThreePm{2000, 1, 3, 15, 0, 0};
constexpr char32_t kThreePmAnnouncement[] = U"15 時 00 分 だよ～";

class HourlyChimeTest : public ::testing::Test {
 protected:
  HourlyChimeTest() {
    dir.Write("TK_ALARM.WAV", "RIFF");
    clock.Set(kThreePm, 0.25);
    memo = Foreground(U"Memo");
    timer.during = [this] { seen.push_back(ws.Has(memo) ? ws[memo].title : U"<closed>"); };
  }
  WindowHandle Foreground(const Text& title) {
    FakeWindow w;
    w.title = title;
    ws.foreground = ws.Add(w);
    return ws.foreground;
  }
  bool Announced() const { return !seen.empty(); }

  TempDir dir;
  PosixFiles files;
  FakeWindowSystem ws;
  FakeClock clock;
  FakeTimer timer{clock};
  RecordingSound sound;
  HourlyChime chime{ChimeServices{ws, files, sound, clock, timer}, BesideTheProgram(dir.Path())};
  WindowHandle memo = 0;
  std::vector<Text> seen;  // the title whenever the timer fired
};

// The step returns at once with the announcement shown; the timer puts the title back three
// seconds after the start by the clock of the day, also when it fires early.
TEST_F(HourlyChimeTest, OnTheHourSoundThenThreeSecondsOfTheTimeThenTheOwnTitle) {
  chime.Step(U"ON");
  EXPECT_EQ(sound.played, std::vector<std::string>{dir.Path() + "TK_ALARM.WAV"});
  EXPECT_EQ(ws[memo].title, kThreePmAnnouncement);
  EXPECT_TRUE(chime.Announcing());
  ASSERT_TRUE(timer.Pending());
  EXPECT_EQ(timer.pendingMs, 3000);

  timer.pendingMs = 2000;  // fires a second early
  timer.RunOut(1);
  EXPECT_EQ(ws[memo].title, kThreePmAnnouncement);
  ASSERT_TRUE(timer.Pending());
  timer.RunOut();
  EXPECT_EQ(ws[memo].title, U"Memo");
  EXPECT_FALSE(chime.Announcing());
  EXPECT_GE(clock.SecondsSinceMidnight(), 15 * 3600 + 3.25);
  EXPECT_LT(clock.SecondsSinceMidnight(), 15 * 3600 + 3.3);
}

// Every way the program ends comes through EndAnnouncement: the title is back before it returns.
TEST_F(HourlyChimeTest, EndingDuringTheThreeSecondsPutsTheTitleBackAtOnce) {
  chime.EndAnnouncement();  // nothing shown: nothing done
  EXPECT_TRUE(ws.calls.empty());
  chime.Step(U"ON");
  ASSERT_EQ(ws[memo].title, kThreePmAnnouncement);
  chime.EndAnnouncement();
  EXPECT_EQ(ws[memo].title, U"Memo");
  EXPECT_FALSE(timer.Pending());
  ws[memo].title = U"Memo - later";
  chime.EndAnnouncement();
  EXPECT_EQ(ws[memo].title, U"Memo - later");
}

TEST_F(HourlyChimeTest, AtMidnightTheAnnouncementSaysZeroHours) {
  clock.Set({2000, 1, 3, 0, 0, 0});
  chime.Step(U"ON");
  timer.RunOut();
  ASSERT_TRUE(Announced());
  EXPECT_EQ(seen.front(), U"00 時 00 分 だよ～");
  EXPECT_EQ(ClockLineText(clock.Now()).substr(26), U"12:00:03 am");
  EXPECT_EQ(ws[memo].title, U"Memo");
}

// Quick placement may run two cycles within the second of the hour: the hour is struck once, and
// again the next day.
TEST_F(HourlyChimeTest, TwoCyclesInTheSecondOfTheHourStrikeItOnce) {
  chime.Step(U"ON");
  clock.Set(kThreePm, 0.75);
  chime.Step(U"ON");
  EXPECT_EQ(sound.played.size(), 1u);
  clock.Set({2000, 1, 3, 15, 0, 1});
  chime.Step(U"ON");
  clock.Set({2000, 1, 4, 15, 0, 0});
  chime.Step(U"ON");
  EXPECT_EQ(sound.played.size(), 2u);
}

TEST_F(HourlyChimeTest, OnlyOnTheFullHourAndOnlyWhileTheModeIsExactlyOn) {
  struct Case {
    const char32_t* mode;
    LocalTime time;
  };
  const Case quiet[] = {
      {U"OFF", kThreePm}, {U"", kThreePm}, {U"on", kThreePm},
      {U"ON", {2000, 1, 3, 15, 0, 1}}, {U"ON", {2000, 1, 3, 15, 1, 0}}, {U"ON", {2000, 1, 3, 14, 59, 59}},
  };
  for (const Case& c : quiet) {
    clock.Set(c.time);
    ws.calls.clear();
    chime.Step(c.mode);
    EXPECT_TRUE(ws.calls.empty()) << text::ToUtf8(c.mode) << " " << text::ToUtf8(TimeOfDayText(c.time));
  }
  EXPECT_TRUE(sound.played.empty());
  EXPECT_FALSE(Announced());
}

TEST_F(HourlyChimeTest, SoundOnlyWhenTheDirectoryNamesTheFileExactlyInCapitals) {
  TempDir lower, none;
  lower.Write("tk_alarm.wav", "RIFF");
  for (const TempDir* d : {&lower, &none}) {
    HourlyChime other{ChimeServices{ws, files, sound, clock, timer}, BesideTheProgram(d->Path())};
    seen.clear();
    clock.Set(kThreePm);
    other.Step(U"ON");
    timer.RunOut();
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(Announced());  // the announcement comes all the same
    EXPECT_EQ(ws[memo].title, U"Memo");
  }
}

// The own title comes back only where the announcement still shows: a window that retitled
// itself meanwhile (a terminal's prompt, a browser's new page) keeps its new title, also when
// the program ends during the three seconds.
TEST_F(HourlyChimeTest, AWindowThatRetitledItselfMeanwhileKeepsItsNewTitle) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ending" : "timer");
    ws[memo].title = U"Memo";
    clock.Set({2000, 1, ending ? 4 : 5, 15, 0, 0});
    chime.Step(U"ON");
    EXPECT_EQ(ws[memo].title, kThreePmAnnouncement);
    ws[memo].title = U"Memo - edited";
    if (ending) {
      chime.EndAnnouncement();
    } else {
      timer.RunOut();
    }
    EXPECT_FALSE(chime.Announcing());
    EXPECT_EQ(ws[memo].title, U"Memo - edited");
  }
}

TEST_F(HourlyChimeTest, AWindowClosedDuringTheWaitIsLeftAlone) {
  timer.during = [this] {
    if (ws.Has(memo)) ws.Destroy(memo);
  };
  chime.Step(U"ON");
  timer.RunOut();
  EXPECT_FALSE(ws.Has(memo));
  EXPECT_EQ(std::count(ws.calls.begin(), ws.calls.end(), "SetWindowText"), 1);
}

TEST_F(HourlyChimeTest, NoTitleNoAnnouncement) {
  Foreground(U"");
  chime.Step(U"ON");
  ws.foreground = 0;
  clock.Set({2000, 1, 4, 15, 0, 0});
  chime.Step(U"ON");
  EXPECT_EQ(sound.played.size(), 2u);
  EXPECT_FALSE(timer.Pending());
  EXPECT_EQ(std::count(ws.calls.begin(), ws.calls.end(), "SetWindowText"), 0);
}

// Another program's title comes back whole, however long and whatever it holds.
TEST_F(HourlyChimeTest, TheTitleComesBackWhole) {
  const Text titles[] = {Text(100, U'設'), Text(U"Memo") + U'\0' + U"hidden", Text(70000, U'x') + U"end"};
  int day = 3;
  for (const Text& title : titles) {
    const WindowHandle w = Foreground(title);
    clock.Set({2000, 1, day++, 15, 0, 0});
    chime.Step(U"ON");
    EXPECT_EQ(ws[w].title, kThreePmAnnouncement);
    timer.RunOut();
    EXPECT_EQ(ws[w].title, title) << title.size();
  }
}

TEST_F(HourlyChimeTest, AClockSetBackEndsTheWait) {
  timer.during = [this] { clock.Set({2000, 1, 3, 14, 0, 1}); };
  chime.Step(U"ON");
  timer.RunOut();
  EXPECT_EQ(timer.fired, 1);
  EXPECT_EQ(ws[memo].title, U"Memo");
}

// An hour struck while an earlier announcement still shows (the clock was put forward) ends the
// earlier one first, so the title kept for restoring is the window's own.
TEST_F(HourlyChimeTest, ANewHourDuringAnAnnouncementKeepsTheOwnTitle) {
  chime.Step(U"ON");
  clock.Set({2000, 1, 3, 16, 0, 0});
  chime.Step(U"ON");
  EXPECT_EQ(ws[memo].title, U"16 時 00 分 だよ～");
  timer.RunOut();
  EXPECT_EQ(ws[memo].title, U"Memo");
}

// On a Wayland desktop no title can be changed: the hour comes as a notification, whatever the
// foreground window, and nothing is left to put back.
TEST_F(HourlyChimeTest, WithoutTitlesTheHourIsANotification) {
  ws.titlesSettable = false;
  RecordingNotifier notifier;
  HourlyChime wayland{ChimeServices{ws, files, sound, clock, timer, &notifier}, BesideTheProgram(dir.Path())};
  ws.foreground = 0;
  wayland.Step(U"ON");
  EXPECT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(notifier.shown, std::vector<Text>{kThreePmAnnouncement});
  EXPECT_EQ(std::count(ws.calls.begin(), ws.calls.end(), "SetWindowText"), 0);
  EXPECT_FALSE(timer.Pending());
  wayland.Step(U"ON");
  EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST(ClickJIHO, TurnsTheMarkOverAndStoresTheNewState) {
  bool mark = false;
  Text mode = U"OFF";
  std::vector<std::string> writes;
  const KeyWriter write = [&](ProfileKeyName key, const Text& value) {
    writes.push_back(std::string(key.Name()) + "=" + text::ToUtf8(value));
    return true;
  };
  ClickJIHO(mark, mode, write);
  EXPECT_TRUE(mark);
  EXPECT_EQ(mode, U"ON");
  ClickJIHO(mark, mode, write);
  EXPECT_FALSE(mark);
  EXPECT_EQ(mode, U"OFF");
  EXPECT_EQ(writes, (std::vector<std::string>{"JihoMod=ON", "JihoMod=OFF"}));
}

// The main window as far as the cycle asks it: every option off.
struct QuietControls : WatchControls {
  Text maxResetMode = U"OFF";
  WatchSettings Settings() const override {
    WatchSettings s;
    s.MaxResetMode = maxResetMode;
    s.ListChanged = s.BesideRight = s.BesideBelow = U"OFF";
    s.ScreenWidth = 1024;
    s.ScreenHeight = 768;
    return s;
  }
  void SetCommand3Enabled(bool) override {}
  void SetCommand4Enabled(bool) override {}
  void SetCommand5Enabled(bool) override {}
  void SetCommand5Caption(const Text&) override {}
  void SetLabel6(const Text&) override {}
  void SetLabel8(const Text&) override {}
  void SetTimer2Interval(int) override {}
};

TEST_F(HourlyChimeTest, AMinimisedOrSkippedMaximisedForegroundWindowGetsNoChimeThatHour) {
  WatchState state;
  QuietControls controls;
  Text label4;
  WatchCycle cycle(ws, state, controls,
                   WatchHooks{{}, [&] { label4 = ClockLineText(clock.Now()); }, [&] { chime.Step(U"ON"); }});
  ws[memo].minimised = true;
  cycle.OnTimer1();
  EXPECT_EQ(label4, U"              2000-01-03  03:00:00 pm");
  ws[memo].minimised = false;
  ws[memo].maximised = true;
  cycle.OnTimer1();
  EXPECT_TRUE(sound.played.empty());
  EXPECT_FALSE(Announced());

  controls.maxResetMode = U"ON";  // maximised windows are examined: the chime comes
  cycle.OnTimer1();
  timer.RunOut();
  EXPECT_EQ(sound.played.size(), 1u);
  EXPECT_TRUE(Announced());
}

}  // namespace
}  // namespace tarvik
