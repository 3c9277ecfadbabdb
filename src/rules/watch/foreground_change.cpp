/*
 * Takes the foreground window's handle, texts and states, compares them with the stored ones and,
 * on a difference in any, stores the whole new set, so the next call compares with that.
 */
#include "watch/foreground_change.h"

namespace tarvik {

bool ForegroundChange::Check() {
  const WindowHandle w = windows_.GetForegroundWindow();
  Text title = w ? windows_.GetWindowText(w) : Text();
  Text className = w ? windows_.GetClassName(w) : Text();
  const bool iconic = w && windows_.IsIconic(w);
  const bool zoomed = w && windows_.IsZoomed(w);
  if (w == window_ && title == title_ && className == className_ && iconic == iconic_ && zoomed == zoomed_) {
    return false;
  }
  window_ = w;
  iconic_ = iconic;
  zoomed_ = zoomed;
  title_ = std::move(title);
  className_ = std::move(className);
  return true;
}

}  // namespace tarvik
