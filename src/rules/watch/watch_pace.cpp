#include "watch/watch_pace.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

bool CycleEverySecond(const WatchPaceFacts& facts) {
  return !facts.quickMove || facts.mainWindowShown || facts.screenSaverCorner || facts.handleAgain;
}

int MillisecondsToChime(double secondsSinceMidnight) {
  constexpr double kPastTheHour = 0.2;
  const double intoHour = std::fmod(std::max(0.0, secondsSinceMidnight), 3600.0);
  // The next moment that is kPastTheHour into an hour, this hour's own while it is still to come.
  const double wait = intoHour < kPastTheHour ? kPastTheHour - intoHour : 3600.0 - intoHour + kPastTheHour;
  return static_cast<int>(std::lround(wait * 1000.0));
}

}  // namespace tarvik
