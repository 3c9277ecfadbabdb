/*
 * Tells whether the foreground window, its title or its class name differs from the last check;
 * without a window both texts are empty.
 */
#include "watch/foreground_change.h"

namespace tarvik {

bool ForegroundChange::Check() {
  const WindowHandle w = windows_.GetForegroundWindow();
  Text title = w ? windows_.GetWindowText(w) : Text();
  Text className = w ? windows_.GetClassName(w) : Text();
  if (w == window_ && title == title_ && className == className_) return false;
  window_ = w;
  title_ = std::move(title);
  className_ = std::move(className);
  return true;
}

}  // namespace tarvik
