/*
 * Runs the cycle that leads from the foreground window to its placement. A run takes one snapshot
 * of the settings and passes a row of gates (minimised, maximised, start delay, already handled,
 * same application) that can each end it; the match of title and class name gives the entry for
 * PlaceWindow. WatchState carries the outcome to the next run: OnTimer2 opens the gate
 * PassStartDelay closed, and LastHandledWindow keeps a handled window from being examined again.
 */
#include "watch/watch_cycle.h"

#include <algorithm>

#include "core/on_off.h"
#include "core/placement.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

constexpr std::size_t kClassBufferBytes = 255;

Text BeforeFirstNul(const Text& t) { return t.substr(0, t.find(U'\0')); }

}  // namespace

// The limit counts bytes, so the cut is made in UTF-8: 85 characters of three bytes make 255, one
// too many, and 84 of them (252 bytes) remain.
Text ClassNameAsBuffered(const Text& className) {
  const std::string utf8 = text::ToUtf8(BeforeFirstNul(className));
  return text::FromUtf8(text::Utf8Prefix(utf8, kClassBufferBytes - 1));
}

Text TitleAsBuffered(const Text& title) { return BeforeFirstNul(title); }

WatchCycle::WatchCycle(WindowSystem& windows, WatchState& state, WatchControls& controls, WatchHooks hooks)
    : windows_(windows), state_(state), controls_(controls), hooks_(std::move(hooks)) {}

void WatchCycle::OnTimer1() {
  // A cycle can wait while the message loop runs (a window's restore); a firing meanwhile (the
  // start delay's end, the chime's wake, a new foreground window) is not run inside it but once
  // after it, so that what it came for is not lost.
  if (inCycle_) {
    askedDuringCycle_ = true;
    return;
  }
  inCycle_ = true;
  // Clears inCycle_ however the function is left, and only after the second run. Several firings
  // during the first run set the same flag and so bring one more run.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inCycle_};
  askedDuringCycle_ = false;
  RunCycle();
  if (!askedDuringCycle_) return;
  askedDuringCycle_ = false;
  RunCycle();
}

void WatchCycle::OnTimer2() {
  state_.DelayGate = U"OK";
  controls_.SetTimer2Interval(0);
}

void WatchCycle::OnTimer3() {
  windows_.BeginTick();
  TidyMovedRegister(windows_, state_.Moved, controls_.Settings().Checked(1));
}

void WatchCycle::ApplyButtonStates(const WatchSettings& settings) {
  controls_.SetCommand4Enabled(IsOn(settings.ListChanged));
  controls_.SetCommand3Enabled(settings.Text1Enabled);
  if (!settings.List1RowSelected && settings.Command5Enabled) {
    controls_.SetCommand5Enabled(false);
    controls_.SetCommand5Caption(texts::kCommand5NonTarget);
  }
}

bool WatchCycle::PassStartDelay(WindowHandle w, const WatchSettings& settings) {
  if (!settings.Checked(4)) return true;
  // A new foreground window closes the gate and starts Timer2; later cycles with the same window
  // only look at the gate. A delay of 5 gives 5000 ms; one of 90 is cut to 60 and gives 60000.
  if (w != state_.GateWindow) {
    state_.GateWindow = w;
    state_.DelayGate = U"NG";
    const int seconds = std::clamp(settings.DelaySeconds, 0, kMaxDelaySeconds);
    controls_.SetTimer2Interval(seconds * 1000);
  }
  return state_.DelayGate == U"OK";
}

bool WatchCycle::PassSameApplication(WindowHandle w, const WatchSettings& settings) {
  if (!settings.Checked(3)) return true;
  const MovedRegister& moved = state_.Moved;
  for (int k = 1; k <= moved.MovedCount; ++k) {
    const auto row = static_cast<std::size_t>(k);
    // Both processes are asked for on every row.
    const auto own = windows_.GetWindowProcessId(w);
    const auto other = windows_.GetWindowProcessId(moved.MovedHandles[row]);
    if (moved.MovedHandles[row] != w && SameProcess(own, other)) return false;
    // Holds for the row of `w` itself too: while Check3 is ticked, an entry that has a row in the
    // register ends the cycle.
    if (moved.MovedEntries[row] == state_.MatchedEntry) return false;
  }
  return true;
}

void WatchCycle::RunCycle() {
  windows_.BeginTick();
  WatchSettings settings = controls_.Settings();
  if (settings.Checked(6) && hooks_.ScreenSaverCorner) hooks_.ScreenSaverCorner();
  ApplyButtonStates(settings);
  if (hooks_.ClockLine) hooks_.ClockLine();

  const WindowHandle w = windows_.GetForegroundWindow();
  if (windows_.IsIconic(w)) return;
  if (!IsOn(settings.MaxResetMode) && windows_.IsZoomed(w)) return;

  if (hooks_.HourlyChime) hooks_.HourlyChime();

  if (!PassStartDelay(w, settings)) return;
  if (!settings.Checked(2) && w == state_.LastHandledWindow && !MaximisedRightAfterPlacing(w, settings)) return;
  // Forgotten before the match, so that a window this run does not place is examined again by the
  // next one, when its title may match.
  state_.LastHandledWindow = 0;

  const Text className = ClassNameAsBuffered(windows_.GetClassName(w));
  controls_.SetLabel6(text::ShownForeignText(className));
  const Text title = TitleAsBuffered(windows_.GetWindowText(w));
  controls_.SetLabel8(text::ShownForeignText(title));

  state_.MatchedEntry = MatchWindow(state_.List, title, className);
  state_.StackRank = ComputeStackRank(state_.Moved, w, state_.MatchedEntry);
  if (!PassSameApplication(w, settings)) return;
  if (state_.MatchedEntry == kNoEntry) return;

  PlacementOptions options;
  options.MaxResetMode = settings.MaxResetMode;
  options.Check5 = settings.Checked(5);
  options.OffsetLeft = settings.OffsetLeft;
  options.OffsetTop = settings.OffsetTop;
  options.BesideRight = settings.BesideRight;
  options.BesideBelow = settings.BesideBelow;
  options.ScreenWidth = settings.ScreenWidth;
  options.ScreenHeight = settings.ScreenHeight;
  PlaceWindow(windows_, state_.List, state_.Moved, options, state_.StackRank, w, state_.MatchedEntry,
              state_.LastHandledWindow);
  // Cleared above, LastHandledWindow equals `w` here only when the placement step has set it.
  // Placing the same window again does not renew JustPlacedAt.
  if (state_.LastHandledWindow == w && w != state_.JustPlacedWindow) {
    state_.JustPlacedWindow = w;
    state_.JustPlacedAt = now_();
    state_.JustPlacedExaminedAgain = false;
  }
}

bool WatchCycle::MaximisedRightAfterPlacing(WindowHandle w, const WatchSettings& settings) {
  if (!IsOn(settings.MaxResetMode) || w != state_.JustPlacedWindow || state_.JustPlacedExaminedAgain) return false;
  if (now_() - state_.JustPlacedAt > kMaximisedRightAfter || !windows_.IsZoomed(w)) return false;
  // Used up only once the window is found maximised: seen unmaximised after 1 s, it can still be
  // taken after 2 s, but not a second time.
  state_.JustPlacedExaminedAgain = true;
  return true;
}

}  // namespace tarvik
