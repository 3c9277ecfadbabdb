// A window system whose compositor reports its windows (over the session bus or its own IPC
// socket): the questions of one window are answered from the facts its table holds of it, and
// no program may change another's title there. A backend tells only where a window's facts are.
#pragma once

#include <cstdint>
#include <optional>

#include "ports/window_system.h"
#include "platform/window_table/window_table.h"

namespace tarvik {

class ReportedWindowSystem : public WindowSystem {
 public:
  bool IsWindow(WindowHandle w) override { return LiveFacts(w) != nullptr; }
  bool IsIconic(WindowHandle w) override {
    const WindowFacts* f = LiveFacts(w);
    return f && f->minimised;
  }
  bool IsZoomed(WindowHandle w) override {
    const WindowFacts* f = LiveFacts(w);
    return f && f->Zoomed();
  }
  // Every window the compositor reports is shown or minimised; a minimised window counts as
  // visible, as on X11.
  bool IsWindowVisible(WindowHandle w) override { return IsWindow(w); }
  Text GetClassName(WindowHandle w) override {
    const WindowFacts* f = LiveFacts(w);
    return f ? f->className : Text();
  }
  Text GetWindowText(WindowHandle w) override {
    const WindowFacts* f = LiveFacts(w);
    return f ? f->title : Text();
  }
  std::optional<std::uint32_t> GetWindowProcessId(WindowHandle w) override {
    const WindowFacts* f = LiveFacts(w);
    return f ? f->processId : std::nullopt;
  }
  // Does nothing: the compositor lets no program change another's title.
  void SetWindowText(WindowHandle, const Text&) override {}
  bool CanSetWindowText() const override { return false; }

 protected:
  // The facts of the window `w` as last reported; nullptr when it is not a live window.
  virtual const WindowFacts* LiveFacts(WindowHandle w) = 0;
};

}  // namespace tarvik
