// A private Wayfire for a test: headless, software rendering, with Xwayland and the plugins the
// program needs (ipc, ipc-rules, and decoration and wm-actions as a desktop has them), with HOME,
// its configuration and its runtime directory in a scratch directory. Wayfire refuses to run as
// root, so it runs as an unprivileged user that owns the runtime directory; the test's clients
// (root) reach its sockets there. Everything started here ends with the object.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "ports/window_system.h"

#include "support/child_process.h"

namespace tarvik::testing {

class WayfireSession {
 public:
  // `plugins`: Wayfire's [core] plugins; the default has all the program uses.
  explicit WayfireSession(const std::string& plugins = "ipc ipc-rules decoration wm-actions");
  ~WayfireSession();
  WayfireSession(const WayfireSession&) = delete;
  WayfireSession& operator=(const WayfireSession&) = delete;

  // Wayfire runs with its Wayland socket, its IPC socket (when the plugin ipc is on) and Xwayland.
  bool ok() const { return !env_.empty(); }
  // Why it is not ok (the end of Wayfire's output).
  std::string error() const;
  // WAYLAND_DISPLAY, DISPLAY, XDG_RUNTIME_DIR and WAYFIRE_SOCKET of the session, as Wayfire gives
  // them to its clients.
  const std::map<std::string, std::string>& env() const { return env_; }
  const std::string& socket() const { return socket_; }
  // Puts the session's variables into this process's environment.
  void Enter() const;
  const std::string& dir() const { return dir_.path(); }
  // One request on the IPC socket of a connection of its own, as JSON text; Wayfire's answer.
  std::string Call(const std::string& method, const std::string& data = "{}") const;
  // Adds a headless output of `width`x`height`, once Wayfire lists it; its id, 0 when Wayfire
  // refused.
  int AddOutput(int width, int height) const;
  // A window as Wayfire has it: its id, its output and its outer frame relative to the output.
  struct View {
    long long id = 0;
    long long output = 0;
    Rect geometry;
  };
  // The window titled `title`, as Wayfire lists it now.
  std::optional<View> FindView(const std::string& title) const;
  // Focuses the window titled `title`, as a click would.
  void Focus(const std::string& title) const;

 private:
  TempDir dir_;
  ChildProcess process_;
  std::map<std::string, std::string> env_;
  std::string socket_;
};

}  // namespace tarvik::testing
