// Quick placement (profile key QuickMove "ON"): besides the once-a-second firing of Timer1, the
// watch cycle runs at once when the foreground window changes, or the foreground window's title,
// class name, or minimised or maximised state does (each of them decides what a cycle does, and
// Timer1 may be resting). This tells when that happened; the cycle that then runs is the
// ordinary one.
#pragma once

#include "ports/window_system.h"

namespace tarvik {

class ForegroundChange {
 public:
  explicit ForegroundChange(WindowSystem& windows) : windows_(windows) {}

  // Whether the foreground window, its title, its class name or its minimised or maximised state
  // differ from what the previous call saw (the first call compares with no window at all).
  bool Check();
  // The foreground window the last call saw.
  WindowHandle Window() const { return window_; }

 private:
  WindowSystem& windows_;
  WindowHandle window_ = 0;
  Text title_;
  Text className_;
  bool iconic_ = false;
  bool zoomed_ = false;
};

}  // namespace tarvik
