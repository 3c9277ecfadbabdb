// A private X display for a test: Xvfb on a display number of its own choosing, and on it one of
// the EWMH window managers the program is tested with. Everything started here is ended by its
// process id when the objects go.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tarvik::testing {

class XClient;

class XServer {
 public:
  // Starts Xvfb with -displayfd, so that it picks a free display itself.
  explicit XServer(int width = 1280, int height = 1024);
  bool ok() const { return !display_.empty(); }
  // ":N"
  const std::string& display() const { return display_; }
  pid_t pid() const { return process_.pid(); }
  void Stop() { process_.Stop(); }

 private:
  ChildProcess process_;
  std::string display_;
};

class WindowManager {
 public:
  // The window managers the tests run on.
  static std::vector<std::string> Names() { return {"openbox", "xfwm4", "fluxbox", "icewm"}; }
  // Desktops with a compositor, where programs draw shadows of their own: xfwm4's built-in one,
  // and openbox with xcompmgr.
  static std::vector<std::string> Compositing() { return {"xfwm4_compositor", "openbox_xcompmgr"}; }

  // Starts the window manager `name` on `display` with a home directory of its own, and waits
  // until it manages windows (a probe window gets listed in _NET_CLIENT_LIST).
  WindowManager(const std::string& name, const std::string& display);
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager();

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }
  // Why it is not ok.
  const std::string& error() const { return error_; }
  // Maps a probe window and waits until it is managed and, once destroyed, let go of. Events reach
  // the window manager in order, so it has then handled everything that came before (windows of
  // connections closed earlier included): what it lists afterwards is settled.
  bool Settle(XClient& client, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // True for the window manager's own processes and the helpers they start.
  bool Owns(pid_t pid) const;

 private:
  std::string name_;
  std::string tag_;
  TempDir home_;
  ChildProcess process_;
  bool ok_ = false;
  std::string error_;
};

// An X server with a window manager on it.
struct Desktop {
  Desktop(const std::string& windowManager, int width = 1280, int height = 1024);
  bool ok() const { return server.ok() && manager && manager->ok(); }
  std::string error() const;
  XServer server;
  std::unique_ptr<WindowManager> manager;
};

// xterm with a title of the test's choosing, and its client window once it is managed.
class Xterm {
 public:
  Xterm(const std::string& display, const std::string& title, const std::vector<std::string>& extraArgs = {});
  bool ok() const { return window_ != 0; }
  xcb_window_t window() const { return window_; }
  pid_t pid() const { return process_.pid(); }

 private:
  ChildProcess process_;
  xcb_window_t window_ = 0;
};

}  // namespace tarvik::testing
