// The watch cycle: once a second (Timer1) the foreground window is examined and, when it matches
// an entry, handed to the placement step. Timer2 ends the start delay, Timer3 tidies the
// moved-window register.
#pragma once

#include <chrono>
#include <functional>

#include "core/matcher.h"
#include "core/moved_register.h"
#include "core/placement_list.h"
#include "watch/watch_controls.h"
#include "ports/window_system.h"

namespace tarvik {

// Program-wide state of the watch, owned by the main window for the life of the process.
struct WatchState {
  PlacementList List;
  MovedRegister Moved;
  WindowHandle LastHandledWindow = 0;  // the window the placement step handled last
  WindowHandle GateWindow = 0;         // the foreground window at which the start delay last began
  Text DelayGate;                      // "OK" once the start delay has run out, "NG" while it runs
  int MatchedEntry = kNoEntry;
  int StackRank = 0;
  // The window placed last for the first time, and when: a window that maximises itself right
  // after it was placed (as some do a moment after they are mapped) is examined once more while
  // it stays in front, so that undo maximise restores and places it.
  WindowHandle JustPlacedWindow = 0;
  std::chrono::steady_clock::time_point JustPlacedAt{};
  bool JustPlacedExaminedAgain = false;
};

// How long after its placement a window's own maximising counts as right after it.
inline constexpr std::chrono::milliseconds kMaximisedRightAfter{3000};

// Work of the extras that rides on the cycle; an empty hook does nothing.
struct WatchHooks {
  std::function<void()> ScreenSaverCorner;  // first step, only while Check6 is ticked
  std::function<void()> ClockLine;          // after the button states
  // Once the foreground window is known to be neither minimised nor skipped as maximised.
  std::function<void()> HourlyChime;
};

// The longest start delay, in seconds; a stored value above it is used as it, one below 0 as 0.
inline constexpr int kMaxDelaySeconds = 60;

// The class name as a 255-byte buffer holds it: the text before the first NUL, at most 254
// bytes of UTF-8, never half a character.
Text ClassNameAsBuffered(const Text& className);
// The title as its buffer holds it: the text before the first NUL.
Text TitleAsBuffered(const Text& title);

class WatchCycle {
 public:
  WatchCycle(WindowSystem& windows, WatchState& state, WatchControls& controls, WatchHooks hooks = {});

  void SetHooks(WatchHooks hooks) { hooks_ = std::move(hooks); }
  // The clock that times "right after a placement" (steady_clock's by default).
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now) { now_ = std::move(now); }

  // Timer1: one watch cycle. Firings that come while a cycle still runs (inside a wait of the
  // window system) are not run inside it: one more cycle runs right after it.
  void OnTimer1();
  // Timer2: the start delay has run out; Timer2 stops, so it fires once per start of the delay.
  void OnTimer2();
  // Timer3: the register tidy-up.
  void OnTimer3();
  // A cycle runs (it waits inside the window system).
  bool Running() const { return inCycle_; }

 private:
  void RunCycle();
  void ApplyButtonStates(const WatchSettings& settings);
  // Step 8; false when the cycle ends there.
  bool PassStartDelay(WindowHandle w, const WatchSettings& settings);
  // Step 15; false when the cycle ends there.
  bool PassSameApplication(WindowHandle w, const WatchSettings& settings);
  // Step 9's exception: `w`, handled last, has maximised itself right after it was placed.
  bool MaximisedRightAfterPlacing(WindowHandle w, const WatchSettings& settings);

  WindowSystem& windows_;
  WatchState& state_;
  WatchControls& controls_;
  WatchHooks hooks_;
  std::function<std::chrono::steady_clock::time_point()> now_ = [] { return std::chrono::steady_clock::now(); };
  bool inCycle_ = false;
  bool askedDuringCycle_ = false;
};

}  // namespace tarvik
