// Keeps the taskbar button of one of the program's own windows as the program wants it: the
// window manager forgets the state when a window is hidden, so a hidden button is written again
// before every showing.
#pragma once

#include <cstdint>

#include "platform/x11/x11_window_system.h"

namespace tarvik {

class TaskbarButton {
 public:
  explicit TaskbarButton(X11WindowSystem& windows) : windows_(windows) {}

  // Shows or hides the button of the window `xid`; `mapped`: the window is on the screen now.
  void Set(std::uint32_t xid, bool mapped, bool show);
  // The window `xid` is about to be shown.
  void BeforeShow(std::uint32_t xid);

 private:
  X11WindowSystem& windows_;
  bool show_ = true;
};

}  // namespace tarvik
