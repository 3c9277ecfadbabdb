#include "watch/event_burst.h"

namespace tarvik {

void EventBurst::ConnectionReadable() {
  if (hooks_.quickMove()) {
    hooks_.readEvents();
    if (TellIfForegroundChanged()) return;
  }
  Start();
}

bool EventBurst::ForegroundNotice() {
  if (!active_ || checkQueued_) return false;
  checkQueued_ = true;
  return true;
}

void EventBurst::QueuedCheck() {
  checkQueued_ = false;
  if (!hooks_.quickMove() || !active_) return;
  hooks_.readEvents();
  TellIfForegroundChanged();
}

void EventBurst::TimerFired() {
  active_ = false;
  // Watched again before the controller is told: what it does may wait in a loop of its own (a
  // maximised window's restore), during which events must go on being read.
  hooks_.watchConnection(true);
  hooks_.readEvents();
  hooks_.tell();
}

void EventBurst::AboutToBlock() {
  if (!active_) hooks_.tell();
}

void EventBurst::Start() {
  hooks_.watchConnection(false);
  if (active_) return;
  active_ = true;
  hooks_.startTimer(kBurstMs);
}

bool EventBurst::TellIfForegroundChanged() {
  if (hooks_.foreground() == hooks_.foregroundSeen()) return false;
  if (active_) {
    active_ = false;
    hooks_.stopTimer();
  }
  hooks_.watchConnection(true);
  hooks_.tell();
  return true;
}

}  // namespace tarvik
