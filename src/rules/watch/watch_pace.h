// How often the watch cycle has to run. Without quick placement Timer1 fires once a second. With
// quick placement the window system's events run the cycle at once when the foreground window
// changes, so Timer1 is needed only for what no event tells of; otherwise it rests, and the
// program sleeps while nothing changes. What wakes a resting watch is a deadline that changes
// an outcome: the start delay running out (a cycle follows at once) and the next full hour for
// the chime.
#pragma once

namespace tarvik {

struct WatchPaceFacts {
  bool quickMove = false;
  // The main window is on the screen (neither hidden nor minimised): its clock line and its
  // buttons follow the cycle.
  bool mainWindowShown = false;
  // Check6: the screen-saver corner, which reads the pointer.
  bool screenSaverCorner = false;
  // Check2: the foreground window is handled again on every cycle, though nothing changed.
  bool handleAgain = false;
};

// Whether Timer1 has to fire once a second.
bool CycleEverySecond(const WatchPaceFacts& facts);

// For a resting watch with the chime on: milliseconds from `secondsSinceMidnight` into the next
// full hour's first second (a little past the hour, so that the cycle then reads hh:00:00).
int MillisecondsToChime(double secondsSinceMidnight);

}  // namespace tarvik
