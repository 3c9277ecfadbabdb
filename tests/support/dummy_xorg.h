// An X server with several monitors for a test: Xorg with the dummy video driver, started as the
// tests start Xvfb (-displayfd), with its configuration and log in a scratch directory, kept off
// the machine's input devices and virtual terminals. Its monitors are arranged with xrandr. Xvfb
// cannot stand in: it ignores monitors set by a client and shows every Xinerama screen at 0,0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ports/window_system.h"
#include "support/child_process.h"
#include "support/x_session.h"

namespace tarvik::testing {

class DummyXorg {
 public:
  DummyXorg();
  bool ok() const { return !display_.empty(); }
  // ":N"
  const std::string& display() const { return display_; }
  // The end of the server's log, for a test that cannot start.
  std::string LogTail() const;
  // Runs xrandr with `args` on the display and waits for it to end; true when it succeeded.
  bool Xrandr(const std::vector<std::string>& args);

 private:
  TempDir dir_;
  ChildProcess process_;
  std::string display_;
};

// Two monitors side by side, set through RandR outputs, with the primary one 1024x768:
// PrimaryRight: a 1280x1024 monitor at (0,0) and the primary at (1280,0);
// PrimaryLeft: the primary at (0,256) and a 1280x1024 monitor right of it at (1024,0).
enum class TwoMonitors { PrimaryRight, PrimaryLeft };
bool Arrange(DummyXorg& server, TwoMonitors layout);
// The primary monitor of `layout` in root coordinates.
Rect PrimaryOf(TwoMonitors layout);
const char* NameOf(TwoMonitors layout);

// A dummy Xorg with two monitors and, once they are arranged, a window manager on it.
struct MonitorDesktop {
  MonitorDesktop(const std::string& windowManager, TwoMonitors layout);
  bool ok() const { return arranged && manager && manager->ok(); }
  std::string error() const;
  DummyXorg server;
  bool arranged = false;
  std::unique_ptr<WindowManager> manager;
};

}  // namespace tarvik::testing
