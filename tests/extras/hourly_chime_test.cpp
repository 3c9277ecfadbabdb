#include "extras/hourly_chime.h"

#include <gtest/gtest.h>

#include <array>

#include "extras/clock_line.h"
#include "extras_fakes.h"
#include "fakes/fake_window_system.h"
#include "platform/posix_files.h"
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
    wait.during = [this] { seen.push_back(ws.Has(memo) ? ws[memo].title : U"<closed>"); };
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
  FakeEventWait wait{clock};
  RecordingSound sound;
  HourlyChime chime{ChimeServices{ws, files, sound, clock, wait}, BesideTheProgram(dir.Path())};
  WindowHandle memo = 0;
  std::vector<Text> seen;  // the title at every moment of the wait
};

TEST_F(HourlyChimeTest, OnTheHourSoundThenThreeSecondsOfTheTimeThenTheOwnTitle) {
  chime.Step(U"ON");
  EXPECT_EQ(sound.played, std::vector<std::string>{dir.Path() + "TK_ALARM.WAV"});
  ASSERT_TRUE(Announced());
  for (const Text& title : seen) EXPECT_EQ(title, kThreePmAnnouncement);
  EXPECT_EQ(ws[memo].title, U"Memo");
  // Three seconds from the start of the announcement, by the clock of the day.
  EXPECT_GE(clock.SecondsSinceMidnight(), 15 * 3600 + 3.25);
  EXPECT_LT(clock.SecondsSinceMidnight(), 15 * 3600 + 3.3);
  EXPECT_GT(wait.waits, 0);
}

TEST_F(HourlyChimeTest, AtMidnightTheAnnouncementSaysZeroHours) {
  clock.Set({2000, 1, 3, 0, 0, 0});
  chime.Step(U"ON");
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
    HourlyChime other{ChimeServices{ws, files, sound, clock, wait}, BesideTheProgram(d->Path())};
    seen.clear();
    clock.Set(kThreePm);
    other.Step(U"ON");
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(Announced());  // the announcement comes all the same
    EXPECT_EQ(ws[memo].title, U"Memo");
  }
}

TEST_F(HourlyChimeTest, TheSavedTitleComesBackWhateverTheWindowDidMeanwhile) {
  wait.during = [this] {
    seen.push_back(ws[memo].title);
    ws[memo].title = U"Memo - edited";
  };
  chime.Step(U"ON");
  EXPECT_EQ(seen.front(), kThreePmAnnouncement);
  EXPECT_EQ(ws[memo].title, U"Memo");
}

TEST_F(HourlyChimeTest, AWindowClosedDuringTheWaitIsLeftAlone) {
  wait.during = [this] {
    if (ws.Has(memo)) ws.Destroy(memo);
  };
  chime.Step(U"ON");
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
  EXPECT_EQ(wait.waits, 0);
  EXPECT_EQ(std::count(ws.calls.begin(), ws.calls.end(), "SetWindowText"), 0);
}

TEST_F(HourlyChimeTest, TheSavedTitleIsWhatA250ByteBufferHolds) {
  // 100 characters of three bytes: 83 fit in 249 bytes.
  const Text longTitle(100, U'設');
  const WindowHandle w = Foreground(longTitle);
  chime.Step(U"ON");
  EXPECT_EQ(ws[w].title, Text(83, U'設'));

  const WindowHandle nul = Foreground(Text(U"Memo") + U'\0' + U"hidden");
  clock.Set({2000, 1, 4, 15, 0, 0});
  chime.Step(U"ON");
  EXPECT_EQ(ws[nul].title, U"Memo");
}

TEST_F(HourlyChimeTest, AClockSetBackEndsTheWait) {
  wait.during = [this] { clock.Set({2000, 1, 3, 14, 0, 1}); };
  chime.Step(U"ON");
  EXPECT_EQ(wait.waits, 1);
  EXPECT_EQ(ws[memo].title, U"Memo");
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
  bool CheckTicked(int) const override { return false; }
  Text MaxResetMode() const override { return maxResetMode; }
  Text ListChanged() const override { return U"OFF"; }
  int DelaySeconds() const override { return 0; }
  std::int32_t OffsetLeft() const override { return 0; }
  std::int32_t OffsetTop() const override { return 0; }
  Text BesideRight() const override { return U"OFF"; }
  Text BesideBelow() const override { return U"OFF"; }
  std::int32_t ScreenWidth() const override { return 1024; }
  std::int32_t ScreenHeight() const override { return 768; }
  bool Text1Enabled() const override { return false; }
  bool List1RowSelected() const override { return false; }
  bool Command5Enabled() const override { return false; }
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
  EXPECT_EQ(sound.played.size(), 1u);
  EXPECT_TRUE(Announced());
}

}  // namespace
}  // namespace tarvik
