// The extras on the main window, on fakes: the clock line, the hourly chime switched by JIHO
// and the screen-saver corner ride on the running watch cycle.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <functional>

#include "controller_fixture.h"
#include "extras/extras_fakes.h"
#include "ui/main/clock_line_label.h"

namespace tarvik::testing {
namespace {

// Stands at 15:00:00 on 3 January 2000 until it is first asked for the seconds since midnight
// (the chime's start), and runs on in real time from then.
class HourStrikesClock : public Clock {
 public:
  LocalTime Now() override {
    const int s = static_cast<int>(SecondsSinceMidnight(false));
    return LocalTime{2000, 1, 3, s / 3600, s / 60 % 60, s % 60};
  }
  double SecondsSinceMidnight() override { return SecondsSinceMidnight(true); }

 private:
  double SecondsSinceMidnight(bool start) {
    if (start && !running_) {
      running_ = true;
      origin_ = std::chrono::steady_clock::now();
    }
    const double run = running_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count() : 0;
    return 15 * 3600 + run;
  }
  bool running_ = false;
  std::chrono::steady_clock::time_point origin_;
};

using Extras = ControllerFixture;

TEST_F(Extras, ClockChimeAndCornerRideOnTheWatchCycle) {
  HourStrikesClock hourClock;
  RecordingSound recordingSound;
  RecordingStarter recordingStarter;
  extrasClock = &hourClock;
  extrasSound = &recordingSound;
  extrasStarter = &recordingStarter;
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:Other\r\n");
  WriteFile("TK_ALARM.WAV", "RIFF");
  std::filesystem::create_directories(dir / "windows");
  WriteFile("windows/SYSTEM.INI", "[boot]\r\nSCRNSAVE.EXE=/usr/bin/saver\r\n");
  profile->Set("SCRkido", "ON");
  const WindowHandle memo = windows.Add({.title = U"Memo"});
  windows.foreground = memo;
  StartController();
  ASSERT_TRUE(started);
  EXPECT_TRUE(Find<QCheckBox>("Check6")->isChecked());
  EXPECT_TRUE(boxes.shown.empty());  // restoring Check6 explains nothing

  Find<QAction>("JIHO")->trigger();
  EXPECT_TRUE(Find<QAction>("JIHO")->isChecked());
  EXPECT_EQ(profile->Get("JihoMod"), "ON");
  EXPECT_EQ(controller->State().ChimeMode, U"ON");

  // The title as the program's event loop sees it, the chime's wait included; a click on Check3
  // once the announcement shows.
  const Text announcement = U"15 時 00 分 だよ～";
  std::vector<std::chrono::steady_clock::time_point> announced;
  std::string sameWinDuringWait;
  QString label4DuringWait;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (windows[memo].title != announcement) return;
    announced.push_back(std::chrono::steady_clock::now());
    if (announced.size() == 1) {
      Find<QCheckBox>("Check3")->click();
      sameWinDuringWait = profile->Get("SameWin");
      label4DuringWait = Find<ClockLineLabel>("Label4")->Line();
    }
  });
  sampler.start(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !announced.empty() && windows[memo].title == U"Memo"; }, 8000));
  sampler.stop();
  ASSERT_FALSE(announced.empty());
  EXPECT_GE(announced.back() - announced.front(), std::chrono::milliseconds(2500));
  EXPECT_EQ(sameWinDuringWait, "ON");  // the program answered the user during the three seconds
  EXPECT_EQ(label4DuringWait, QStringLiteral("              2000-01-03  03:00:00 pm"));
  EXPECT_EQ(recordingSound.played, std::vector<std::string>{dir.string() + "/TK_ALARM.WAV"});
  // The clock line runs on after the wait (one cycle a second; a loaded machine may skip a second).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Find<ClockLineLabel>("Label4")->Line() > QStringLiteral("              2000-01-03  03:00:03 pm"); }, 4000));

  windows.cursor = Point{0, controller->State().ScreenHeight - 1};
  EXPECT_TRUE(QTest::qWaitFor([&] { return !recordingStarter.started.empty(); }, 3000));
  EXPECT_EQ(recordingStarter.started.front(), "/usr/bin/saver /S");
  EXPECT_EQ(recordingSound.played.size(), 1u);
}

// The three seconds hold nothing up: with the version dialog opened as the announcement shows and
// left open, the title comes back and the clock line runs on while the dialog waits.
TEST_F(Extras, ADialogOpenedDuringTheAnnouncementHoldsUpNeitherTheTitleNorTheCycle) {
  HourStrikesClock hourClock;
  extrasClock = &hourClock;
  profile->Set("JihoMod", "ON");
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:Other\r\n");
  const WindowHandle memo = windows.Add({.title = U"Memo"});
  windows.foreground = memo;
  StartController();
  ASSERT_TRUE(started);

  bool opened = false;
  bool titleBackWhileOpen = false;
  QTimer inside;  // runs in the dialog's own loop
  QObject::connect(&inside, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || windows[memo].title != U"Memo") return;
    if (Find<ClockLineLabel>("Label4")->Line() < QStringLiteral("              2000-01-03  03:00:04 pm")) return;
    titleBackWhileOpen = true;
    dialog->close();
  });
  QTimer outside;
  QObject::connect(&outside, &QTimer::timeout, [&] {
    if (opened || windows[memo].title != U"15 時 00 分 だよ～") return;
    opened = true;
    inside.start(20);
    Find<QAction>("VERION")->trigger();  // returns once the dialog is closed
    inside.stop();
  });
  outside.start(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened && !QApplication::activeModalWidget(); }, 12000));
  outside.stop();
  EXPECT_TRUE(titleBackWhileOpen);
  EXPECT_EQ(windows[memo].title, U"Memo");
}

// However the program ends during the three seconds, the other window has its own title back
// when the process ends.
TEST_F(Extras, EveryEndingDuringTheAnnouncementPutsTheTitleBack) {
  struct Ending {
    const char* name;
    std::function<void(MainController&)> end;
  };
  const Ending endings[] = {
      {"menu exit", [this](MainController&) { Find<QAction>("owari")->trigger(); }},
      {"a signal", [](MainController& c) { c.EndFromOutside(false); }},
      {"the display gone", [](MainController& c) { c.EndFromOutside(true); }},
      {"the end of the session", [](MainController& c) { c.SessionEnding(false); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    HourStrikesClock hourClock;
    extrasClock = &hourClock;
    profile->Set("JihoMod", "ON");
    WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:Other\r\n");
    const WindowHandle memo = windows.Add({.title = U"Memo"});
    windows.foreground = memo;
    exited = false;
    StartController();
    ASSERT_TRUE(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows[memo].title == U"15 時 00 分 だよ～"; }, 4000));
    ending.end(*controller);
    EXPECT_EQ(windows[memo].title, U"Memo");
    controller.reset();
    window.reset();
  }
}

}  // namespace
}  // namespace tarvik::testing
