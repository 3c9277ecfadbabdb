// A private sway for a test: headless (software rendering, no input devices) with Xwayland, its
// own runtime directory, HOME and configuration in a scratch directory, and a session bus of its
// own for the program. On this machine sway runs as an unprivileged user, since the older sway
// refuses to run as root; in another generation's root it runs as root. Everything started here
// ends with the object.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ports/window_system.h"
#include "support/child_process.h"

namespace tarvik::testing {

class SwaySession {
 public:
  // Starts sway with one output of 1280x800 and waits until it has published its session: the
  // IPC socket, the Wayland socket and the Xwayland display.
  SwaySession();
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  bool ok() const { return !env_.empty(); }
  // Why it is not ok (the end of sway's output).
  std::string error() const;
  // SWAYSOCK, WAYLAND_DISPLAY (as a path), DISPLAY, XDG_RUNTIME_DIR (the clients' own) and
  // DBUS_SESSION_BUS_ADDRESS of the session.
  const std::map<std::string, std::string>& env() const { return env_; }
  // Puts the session's variables into this process's environment.
  void Enter() const;
  const std::string& dir() const { return dir_.path(); }
  // sway's process (what starts it execs into it).
  pid_t pid() const { return sway_.pid(); }
  // sway's version as it answers ("1.7").
  std::string Version() const;
  // Runs one sway command through swaymsg; its reply.
  std::string Command(const std::string& command) const;
  // The tree as swaymsg prints it (JSON).
  std::string Tree() const;
  // A window as sway's tree shows it, found by its title.
  struct TreeWindow {
    long long id = 0;
    Rect outer;        // `rect` widened by the title bar's height above it
    std::string type;  // "con" (tiled) or "floating_con"
  };
  std::optional<TreeWindow> FindWindow(const std::string& title) const;

 private:
  std::string Ask(const std::vector<std::string>& args) const;

  TempDir dir_;
  ChildProcess sway_;
  ChildProcess bus_;
  std::map<std::string, std::string> env_;
  std::string why_;
};

}  // namespace tarvik::testing
