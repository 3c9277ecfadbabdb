/*
 * Turns the toolkit's minimised flag into a reported state and asks for a limited number of
 * further looks while flag and screen disagree.
 */
#include "ui/main/rules/window_state_reading.h"

namespace tarvik {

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
  r.changed = reported_ != r.state;
  reported_ = r.state;
  return r;
}

}  // namespace tarvik
