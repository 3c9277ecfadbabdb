#include "watch/watch_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

#include "fakes/fake_watch_controls.h"
#include "fakes/fake_window_system.h"
#include "support/rects.h"
#include "watch/foreground_change.h"

namespace tarvik {
namespace {

using testing::At;
using testing::FakeWindow;
using testing::FakeWindowSystem;

using Controls = testing::FakeWatchControls;

const Rect kEditorPlace = At(112, 84, 800, 600);  // entry 0 on a 1024 x 768 screen
const Rect kViewerPlace = At(100, 100, 400, 300);  // entry 1

// Every test runs with quick placement off and on (the parameter): the rules are the same, only
// the cycles come sooner.
class WatchCycleTest : public ::testing::TestWithParam<bool> {
 protected:
  WatchCycleTest() {
    AddEntry(U"0800,0600,0000,0000", U"Editor");
    AddEntry(U"0400,0300,0100,0100", U"Viewer");
    // The steps of a cycle that can be seen from outside: the extras' hooks and the look at the
    // foreground window between them.
    cycle.SetHooks({[this] { steps.push_back("corner"); }, [this] { steps.push_back("clock"); },
                    [this] { steps.push_back("chime"); }});
    ws.onForegroundAsked = [this] { steps.push_back("foreground"); };
  }
  void AddEntry(const Text& place, const Text& title) {
    auto& list = state.List;
    const auto i = static_cast<std::size_t>(list.EntryCount++);
    list.EntryPlace[i] = place;
    list.EntryTitle[i] = title;
    list.Rows.push_back(EntryLine(place, title));
  }
  WindowHandle Window(const Text& title, std::optional<std::uint32_t> process = std::nullopt) {
    FakeWindow w;
    w.title = title;
    w.className = U"app.App";
    w.rect = At(0, 0, 300, 200);
    w.process = process;
    return ws.Add(w);
  }
  bool QuickMove() const { return GetParam(); }
  // Cycles that a change of the foreground window brings.
  int CyclesPerChange() const { return QuickMove() ? 2 : 1; }
  // Brings `w` to the front and runs one cycle. With quick placement on, the window system's
  // events then tell of the change: a cycle runs at once when the foreground window, its title
  // or its class changed, and Timer1's firing follows it. The steps kept are those of the first
  // cycle.
  void Cycle(WindowHandle w) {
    ws.foreground = w;
    const bool changed = QuickMove() && foreground.Check();
    steps.clear();
    cycle.OnTimer1();
    if (!changed) return;
    const std::vector<std::string> first = steps;
    cycle.OnTimer1();
    steps = first;
  }
  bool Ran(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

  FakeWindowSystem ws;
  std::vector<std::string> steps;
  WatchState state;
  Controls controls;
  WatchCycle cycle{ws, state, controls};
  ForegroundChange foreground{ws};
};

TEST_P(WatchCycleTest, StepsRunInOrder) {
  controls.checks[6] = true;
  const auto w = Window(U"Untitled - Editor");
  // The chime reads the labels of the window examined before: its class and title are read after it.
  std::optional<Text> label8AtChime;
  cycle.SetHooks({[this] { steps.push_back("corner"); }, [this] { steps.push_back("clock"); },
                  [&] {
                    steps.push_back("chime");
                    if (!label8AtChime) label8AtChime = controls.label8;
                  }});
  Cycle(w);
  EXPECT_EQ(steps, (std::vector<std::string>{"corner", "clock", "foreground", "chime"}));
  EXPECT_EQ(label8AtChime, Text(U"-"));
  EXPECT_EQ(ws[w].rect, kEditorPlace);
  EXPECT_EQ(controls.label6, U"app.App");
  EXPECT_EQ(controls.label8, U"Untitled - Editor");
  EXPECT_EQ(state.MatchedEntry, 0);
  EXPECT_EQ(state.LastHandledWindow, w);
  EXPECT_EQ(ws.ticks, CyclesPerChange());

  controls.checks[6] = false;
  Cycle(Window(U"other"));
  EXPECT_EQ(steps, (std::vector<std::string>{"clock", "foreground", "chime"}));
}

TEST_P(WatchCycleTest, MinimisedForegroundEndsAfterButtonStatesAndClock) {
  controls.checks[4] = true;
  controls.delaySeconds = 3;
  controls.listChanged = U"ON";
  controls.text1Enabled = true;
  const auto w = Window(U"Editor");
  ws[w].minimised = true;
  Cycle(w);
  EXPECT_EQ(steps, (std::vector<std::string>{"clock", "foreground"}));
  EXPECT_TRUE(controls.command4);
  EXPECT_TRUE(controls.command3);
  EXPECT_FALSE(controls.command5);
  EXPECT_EQ(controls.command5Caption, U"非対象");
  EXPECT_EQ(controls.label6, U"-");
  EXPECT_EQ(controls.timer2Arms, 0);
  EXPECT_EQ(state.GateWindow, 0u);
  EXPECT_EQ(ws[w].moves, 0);
}

TEST_P(WatchCycleTest, ButtonStatesFollowTheEditor) {
  const auto w = Window(U"x");
  controls.listChanged = U"on";  // compared exactly
  controls.list1RowSelected = true;
  Cycle(w);
  EXPECT_FALSE(controls.command4);
  EXPECT_FALSE(controls.command3);
  EXPECT_TRUE(controls.command5);  // a row is selected: left as it is
  EXPECT_EQ(controls.command5Caption, U"対象");
  controls.listChanged = U"ON";
  Cycle(w);
  EXPECT_TRUE(controls.command4);
  controls.listChanged = U"OFF";
  Cycle(w);
  EXPECT_FALSE(controls.command4);
}

TEST_P(WatchCycleTest, MaximisedWindowIsSkippedUnlessUndoMaximise) {
  const auto w = Window(U"Editor");
  ws[w].maximised = true;
  Cycle(w);
  EXPECT_FALSE(Ran("chime"));
  EXPECT_EQ(ws[w].moves, 0);
  EXPECT_EQ(controls.label8, U"-");

  controls.maxResetMode = U"ON";
  Cycle(w);
  EXPECT_TRUE(Ran("chime"));
  EXPECT_EQ(ws[w].restores, 1);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
}

// While the restore is waited for, the program's events go on: what asks for a cycle meanwhile
// (the start delay's end, the chime's wake, a new foreground window) gets one right after the
// wait, never one inside it. The wait is the X11 layer's (the window manager's answer comes
// with the next events) or KWin's (the script's report comes, or the wait runs out).
TEST_P(WatchCycleTest, ARequestDuringTheWaitForARestoreRunsOneCycleAfterIt) {
  enum class Request { DelayEnd, Chime, NewForeground };
  struct Case {
    const char* name;
    Request request;
    bool answered;  // the restore is answered within the wait
  };
  const Case cases[] = {
      {"delay end, X11", Request::DelayEnd, true},        {"delay end, KWin", Request::DelayEnd, false},
      {"chime, X11", Request::Chime, true},               {"chime, KWin", Request::Chime, false},
      {"new foreground, X11", Request::NewForeground, true}, {"new foreground, KWin", Request::NewForeground, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowSystem windows;
    WatchState watch = state;
    Controls settings;
    settings.maxResetMode = U"ON";
    int chimes = 0;
    WatchCycle watchCycle{windows, watch, settings, {{}, {}, [&] { ++chimes; }}};
    windows.windowManagerAnswersRestore = c.answered;
    FakeWindow maximised{.title = U"Editor", .className = U"app.App", .rect = At(0, 0, 300, 200)};
    maximised.maximised = true;
    maximised.restoredRect = At(0, 0, 300, 200);
    const WindowHandle w = windows.Add(maximised);
    const WindowHandle viewer = windows.Add({.title = U"Viewer", .className = U"app.App", .rect = At(0, 0, 300, 200)});
    if (c.request == Request::DelayEnd) {
      // The viewer's start delay began earlier; the editor came to the front with none.
      settings.checks[4] = true;
      watch.GateWindow = viewer;
      watch.DelayGate = U"NG";
    }
    windows.foreground = w;
    int inside = 0;
    windows.waitHandler = [&] {
      ++inside;
      switch (c.request) {
        case Request::DelayEnd:
          windows.foreground = viewer;
          watch.GateWindow = viewer;
          watchCycle.OnTimer2();
          break;
        case Request::Chime:
          break;
        case Request::NewForeground:
          windows.foreground = viewer;
          break;
      }
      const int ticks = windows.ticks;
      watchCycle.OnTimer1();
      EXPECT_EQ(windows.ticks, ticks) << "no cycle inside the wait";
    };
    if (c.request == Request::DelayEnd) {
      // Only the editor's cycle waits: the gate lets it through as one that is not new.
      watch.GateWindow = w;
      watch.DelayGate = U"OK";
    }
    watchCycle.OnTimer1();
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(windows.ticks, 2) << "one cycle after the wait";
    EXPECT_EQ(windows[w].moves, 1);
    if (c.request == Request::Chime) {
      EXPECT_EQ(chimes, 2) << "the chime's step runs in the cycle after the wait";
    } else {
      EXPECT_EQ(windows[viewer].moves, 1) << "the window the request was for is placed";
      EXPECT_EQ(windows[viewer].rect, kViewerPlace);
    }
  }
}

TEST_P(WatchCycleTest, StartDelayGate) {
  controls.checks[4] = true;
  controls.delaySeconds = 3;
  const auto w = Window(U"Editor");
  const auto x = Window(U"Viewer");
  Cycle(w);
  EXPECT_EQ(controls.timer2Interval, 3000);
  EXPECT_EQ(state.DelayGate, U"NG");
  Cycle(w);  // the same window does not start the delay again
  EXPECT_EQ(controls.timer2Arms, 1);
  Cycle(x);  // another window within the delay starts it again from zero
  EXPECT_EQ(controls.timer2Arms, 2);
  EXPECT_EQ(state.GateWindow, x);
  EXPECT_EQ(controls.label8, U"-");

  cycle.OnTimer2();
  EXPECT_EQ(state.DelayGate, U"OK");
  EXPECT_EQ(controls.timer2Interval, 0);
  EXPECT_EQ(ws[x].moves, 0);
  Cycle(x);
  EXPECT_EQ(ws[x].rect, kViewerPlace);

  // Switching back closes the gate again.
  Cycle(w);
  EXPECT_EQ(state.DelayGate, U"NG");
  EXPECT_EQ(ws[w].moves, 0);

  // Turning the option off and on finds the gate as it was left.
  controls.checks[4] = false;
  Cycle(w);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
  controls.checks[4] = true;
  ws[w].rect = At(0, 0, 10, 10);
  state.LastHandledWindow = 0;
  Cycle(w);
  EXPECT_EQ(ws[w].rect, At(0, 0, 10, 10));
  EXPECT_EQ(controls.timer2Arms, 3);
}

TEST_P(WatchCycleTest, DelayOutsideItsRange) {
  controls.checks[4] = true;
  const auto w = Window(U"Editor");
  const auto x = Window(U"Viewer");
  controls.delaySeconds = 0;  // no delay stored: the gate never opens
  for (int i = 0; i < 5; ++i) Cycle(i % 2 ? w : x);
  EXPECT_EQ(controls.timer2Arms, 0);
  EXPECT_EQ(ws[w].moves + ws[x].moves, 0);

  controls.delaySeconds = 100;
  Cycle(w);
  EXPECT_EQ(controls.timer2Interval, 60000);
  controls.delaySeconds = -5;
  Cycle(x);
  EXPECT_EQ(controls.timer2Interval, 0);
}

TEST_P(WatchCycleTest, HandledWindowIsNotExaminedAgainUntilAnotherComesToTheFront) {
  const auto w = Window(U"Editor");
  const auto other = Window(U"Terminal");
  Cycle(w);
  ws[w].rect = At(5, 5, 100, 100);  // the user moves it
  ws[w].title = U"Editor - changed";
  Cycle(w);
  EXPECT_EQ(ws[w].rect, At(5, 5, 100, 100));
  EXPECT_EQ(controls.label8, U"Editor");  // not examined: the title label still shows the title before
  Cycle(other);
  Cycle(w);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
}

// A window that maximises itself right after it was placed (some do a moment after they are
// mapped) is restored and placed again once with undo maximise on, though it stayed in front;
// one the user maximises later, or without undo maximise, stays maximised while it is in front.
TEST_P(WatchCycleTest, WindowMaximisingItselfRightAfterItWasPlacedIsPlacedAgainOnce) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  cycle.SetClock([&] { return now; });
  const struct {
    const char* name;
    Text maxResetMode;
    std::chrono::milliseconds after;
    bool placedAgain;
  } cases[] = {{"right after, undo maximise on", U"ON", std::chrono::milliseconds(40), true},
               {"right after, undo maximise off", U"OFF", std::chrono::milliseconds(40), false},
               {"later, by the user", U"ON", kMaximisedRightAfter + std::chrono::milliseconds(1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controls.maxResetMode = c.maxResetMode;
    const auto w = Window(U"Editor");
    Cycle(w);
    ASSERT_EQ(ws[w].rect, kEditorPlace);
    ws[w].maximised = true;
    ws[w].rect = At(0, 0, 1024, 768);
    now += c.after;
    const int restores = ws[w].restores;
    Cycle(w);
    EXPECT_EQ(ws[w].restores - restores, c.placedAgain ? 1 : 0);
    EXPECT_EQ(ws[w].rect, c.placedAgain ? kEditorPlace : At(0, 0, 1024, 768));
    // Once only: maximised again, it is left so while it stays in front.
    ws[w].maximised = true;
    ws[w].rect = At(0, 0, 1024, 768);
    Cycle(w);
    EXPECT_EQ(ws[w].restores - restores, c.placedAgain ? 1 : 0);
    ws.Destroy(w);
    Cycle(0);
  }
}

TEST_P(WatchCycleTest, AlwaysWatchPutsTheWindowBackEverySecond) {
  controls.checks[2] = true;
  const auto w = Window(U"Editor");
  Cycle(w);
  ws[w].rect = At(5, 5, 100, 100);
  Cycle(w);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
  EXPECT_EQ(ws[w].moves, CyclesPerChange() + 1);
}

TEST_P(WatchCycleTest, SameApplication) {
  controls.checks[3] = true;
  const auto a = Window(U"Editor", 1);
  Cycle(a);
  ASSERT_EQ(state.Moved.MovedCount, 1);

  const auto sameProcess = Window(U"Viewer", 1);
  Cycle(sameProcess);
  EXPECT_EQ(ws[sameProcess].moves, 0);

  const auto sameEntry = Window(U"Editor 2", 2);
  Cycle(sameEntry);
  EXPECT_EQ(ws[sameEntry].moves, 0);

  // A placed window itself is not placed again either: its row has its entry.
  ws[a].rect = At(5, 5, 100, 100);
  Cycle(sameEntry);
  Cycle(a);
  EXPECT_EQ(ws[a].rect, At(5, 5, 100, 100));

  const auto otherApplication = Window(U"Viewer", 2);
  Cycle(otherApplication);
  EXPECT_EQ(ws[otherApplication].rect, kViewerPlace);

  // Windows of unknown processes are not of one application.
  const auto unknown1 = Window(U"Terminal");
  AddEntry(U"0000,0000,0010,0010", U"Terminal");
  AddEntry(U"0000,0000,0020,0020", U"Shell");
  Cycle(unknown1);
  const auto unknown2 = Window(U"Shell");
  Cycle(unknown2);
  EXPECT_EQ(ws[unknown2].rect, At(20, 20, 300, 200));
}

TEST_P(WatchCycleTest, ClassNameAndTitleAsTheirBuffersHoldThem) {
  const Text longClass(300, U'c');
  EXPECT_EQ(ClassNameAsBuffered(longClass), Text(254, U'c'));
  EXPECT_EQ(ClassNameAsBuffered(Text(250, U'c') + U"設定"), Text(250, U'c') + U"設");  // 250 + 3 + 3 bytes
  EXPECT_EQ(ClassNameAsBuffered(Text(U"Edit\0More", 9)), U"Edit");
  EXPECT_EQ(TitleAsBuffered(Text(U"\0Editor", 7)), U"");
  EXPECT_EQ(TitleAsBuffered(Text(U"Mail\0Editor", 11)), U"Mail");

  // The title after its first NUL takes no part in matching.
  const auto w = Window(Text(U"Mail\0Editor", 11));
  Cycle(w);
  EXPECT_EQ(controls.label8, U"Mail");
  EXPECT_EQ(state.MatchedEntry, kNoEntry);
  EXPECT_EQ(ws[w].moves, 0);
}

TEST_P(WatchCycleTest, NoForegroundWindow) {
  Cycle(0);
  EXPECT_EQ(controls.label6, U"-");  // 0 is the window handled last at start: not examined
  EXPECT_EQ(controls.label8, U"-");
  controls.checks[2] = true;
  Cycle(0);
  EXPECT_EQ(controls.label6, U"");
  EXPECT_EQ(controls.label8, U"");
  EXPECT_EQ(state.MatchedEntry, kNoEntry);
}

TEST_P(WatchCycleTest, FiringsDuringTheChimeWaitRunOneCycleAfterIt) {
  const auto w = Window(U"Editor");
  int clockSteps = 0;
  cycle.SetHooks({{}, [&] { ++clockSteps; },
                  [&] {
                    // The wait lets the message loop run: the timers fire meanwhile.
                    cycle.OnTimer1();
                    cycle.OnTimer1();
                    cycle.OnTimer3();
                  }});
  Cycle(w);
  // Two firings inside the wait make one cycle after it, whose own wait asks for none more.
  EXPECT_EQ(clockSteps, 2 * CyclesPerChange());
  EXPECT_EQ(ws.ticks, 4 * CyclesPerChange());  // each cycle and its tidy-up
  EXPECT_EQ(ws[w].rect, kEditorPlace);  // the cycle goes on after the wait
  Cycle(Window(U"other"));
  EXPECT_EQ(clockSteps, 4 * CyclesPerChange());  // and the next firing runs again
}

TEST_P(WatchCycleTest, TidyUpOnTimer3) {
  controls.checks[5] = true;
  controls.checks[1] = true;
  const auto w = Window(U"Editor");
  const auto gone = Window(U"Viewer");
  Cycle(w);
  Cycle(gone);
  ASSERT_EQ(state.Moved.MovedCount, 2);
  ws.Destroy(gone);
  ws[w].minimised = true;
  cycle.OnTimer3();
  EXPECT_EQ(state.Moved.MovedCount, 0);
  EXPECT_EQ(ws.ticks, 2 * CyclesPerChange() + 1);

  // Restored and in the foreground again, it is placed anew.
  ws[w].minimised = false;
  ws[w].rect = At(5, 5, 100, 100);
  Cycle(Window(U"other"));
  Cycle(w);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
}

TEST_P(WatchCycleTest, TitleGivenAfterTheMapPlacesTheWindow) {
  const auto w = Window(U"Loading");
  Cycle(w);
  EXPECT_EQ(ws[w].moves, 0);
  ws[w].title = U"Untitled - Editor";
  Cycle(w);
  EXPECT_EQ(ws[w].rect, kEditorPlace);
  EXPECT_EQ(state.LastHandledWindow, w);
}

// What starts a quick cycle: the foreground window, its title, its class or its minimised or
// maximised state changed since the last look.
TEST(ForegroundChangeTest, TellsOfEachChangeOnce) {
  FakeWindowSystem ws;
  ForegroundChange change(ws);
  EXPECT_FALSE(change.Check());  // no window, as before the first look
  const auto w = ws.Add({.title = U"Loading", .className = U"app.App"});
  ws.foreground = w;
  EXPECT_TRUE(change.Check());
  EXPECT_FALSE(change.Check());
  ws[w].title = U"Editor";
  EXPECT_TRUE(change.Check());
  ws[w].className = U"app.Other";
  EXPECT_TRUE(change.Check());
  EXPECT_FALSE(change.Check());
  const auto x = ws.Add({.title = U"Editor", .className = U"app.Other"});
  ws.foreground = x;
  EXPECT_TRUE(change.Check());  // the same title and class in another window
  ws.Destroy(x);
  EXPECT_TRUE(change.Check());  // gone: no title, no class
  ws.foreground = 0;
  EXPECT_TRUE(change.Check());
  EXPECT_FALSE(change.Check());
  // A cycle ends early at a minimised window and, unless maximised ones are reset, at a maximised
  // one: either ending is news.
  ws.foreground = w;
  EXPECT_TRUE(change.Check());
  ws[w].minimised = true;
  EXPECT_TRUE(change.Check());
  ws[w].minimised = false;
  EXPECT_TRUE(change.Check());
  ws[w].maximised = true;
  EXPECT_TRUE(change.Check());
  EXPECT_FALSE(change.Check());
}

INSTANTIATE_TEST_SUITE_P(QuickMove, WatchCycleTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });

}  // namespace
}  // namespace tarvik
