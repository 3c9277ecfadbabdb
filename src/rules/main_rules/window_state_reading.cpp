#include "main_rules/window_state_reading.h"

namespace tarvik {

void WindowStateReading::MinimisedShowingAsked() {
  minimisedShowing_ = MinimisedShowing::Asked;
  rechecks_ = 0;
}

WindowStateReading::Reading WindowStateReading::Read(bool toolkitMinimised, bool onScreen) {
  Reading r;
  r.state = toolkitMinimised && !onScreen ? WindowShowState::Minimised : WindowShowState::Normal;
  if (toolkitMinimised && onScreen) {
    if (rechecks_ < kRechecks) {
      ++rechecks_;
      r.lookAgain = true;
    }
  } else {
    rechecks_ = 0;
  }
  if (minimisedShowing_ != MinimisedShowing::None && r.state == WindowShowState::Normal) {
    // Mapped in the normal state though asked for minimised: asked once more, by the request
    // window managers carry out. Until the answer shows, nothing is reported.
    if (!toolkitMinimised && onScreen && minimisedShowing_ == MinimisedShowing::Asked) {
      minimisedShowing_ = MinimisedShowing::AskedAgain;
      r.minimiseAgain = true;
      return r;
    }
    // Not on the screen yet, or minimising is under way.
    if (!onScreen || r.lookAgain) return r;
  }
  // Minimised as asked, or on the screen for good.
  minimisedShowing_ = MinimisedShowing::None;
  r.changed = reported_ != r.state;
  reported_ = r.state;
  return r;
}

}  // namespace tarvik
