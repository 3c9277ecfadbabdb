#include "platform/x11/taskbar_button.h"

namespace tarvik {

void TaskbarButton::Set(std::uint32_t xid, bool mapped, bool show) {
  show_ = show;
  const WindowHandle id = windows_.HandleOfX11Window(xid);
  if (mapped) {
    windows_.SetSkipTaskbar(id, !show_);
  } else {
    windows_.SetSkipTaskbarBeforeMap(id, !show_);
  }
}

void TaskbarButton::BeforeShow(std::uint32_t xid) {
  if (!show_) windows_.SetSkipTaskbarBeforeMap(windows_.HandleOfX11Window(xid), true);
}

}  // namespace tarvik
