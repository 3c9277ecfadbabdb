// A private GNOME session for a test: GNOME Shell headless on a virtual monitor, as a Wayland
// compositor with Xwayland, inside a session bus of its own, with a system bus of its own and
// HOME, the XDG directories and the settings (a keyfile) in a scratch directory, so that nothing
// of the machine's own settings is read or written. Everything started here is ended when the
// object goes, the helpers the Shell has the bus start included.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tarvik::testing {

class XServer;

// Of the extension's forms in `extensionsDir` (a directory per uuid, as the package installs
// them), the one the sessions' Shell loads: the one whose metadata lists its major version.
std::string ExtensionFormFor(const std::string& extensionsDir);

class GnomeSession {
 public:
  // Where the program's extension stands in this session: enabled; installed in the user's
  // extension directory but not enabled; installed for every user, in a system data directory
  // of the session's own (named in XDG_DATA_DIRS), and not enabled; not installed.
  // EnabledNotWaited: enabled in the settings, and the Shell is not waited for to take it up (an
  // extension that fails or does not fit the Shell).
  enum class Extension { Enabled, Installed, InstalledForAll, Absent, EnabledNotWaited };

  // Starts the Shell with the extension's forms from `extensionsDir` (a directory per uuid, both
  // installed as the package installs them; `extension` says where the one the Shell loads
  // stands) and waits until it runs: Xwayland up and, when enabled, the extension on the bus.
  // The extensions of `alsoEnabled` (directories named by their uuids, or directories of forms
  // like `extensionsDir`, of which the one that fits is taken) are installed and enabled beside it.
  // `monitors` virtual monitors of 1280x800 stand side by side, the first one the primary.
  explicit GnomeSession(const std::string& extensionsDir, Extension extension = Extension::Enabled,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(60000),
                        const std::vector<std::string>& alsoEnabled = {}, int monitors = 1);
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;
  ~GnomeSession();

  bool ok() const { return error_.empty(); }
  // Why it is not ok, with the end of the Shell's log.
  const std::string& error() const { return error_; }

  const std::string& busAddress() const { return busAddress_; }
  // The X display Mutter chose for Xwayland and the authority file it wrote for it.
  const std::string& display() const { return display_; }
  const std::string& xauthority() const { return xauthority_; }
  // What a client of this session needs: the Wayland display, the X display, the session bus.
  std::map<std::string, std::string> ClientEnvironment() const;

  // Asks the Shell to enable or disable the extension, and waits until its name is on the bus
  // or gone.
  bool SetExtensionEnabled(bool enabled, std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Copies the extension's forms into the user's extension directory, as a package installed
  // while the Shell runs does: the Shell has not looked for them and does not know them.
  bool InstallExtension();
  // The uuid of the extension's form this session's Shell loads.
  const std::string& uuid() const { return uuid_; }
  // The extension serves the program installed beside it, <prefix>/bin/tarvik32 for an
  // extension in <prefix>/share/gnome-shell/extensions/, and this session's data directories
  // lie in one scratch prefix: the program there is this test's executable itself (which then
  // stands for the program), or `path` from now on, as a package installed beside the
  // extension would be.
  void ServeProgram(const std::string& path) const;
  // Whether `name` is owned on the session bus.
  bool BusHasName(const std::string& name) const;
  // The lines of the Shell's log that name the extension's files: the stack of an error or a
  // warning in its code. Empty while it runs cleanly.
  std::string ExtensionTrouble() const;
  // The Shell's process, found by this session's tag (0 when there is none).
  pid_t ShellPid() const;
  // Runs gdbus with `args` on the session bus; its output, or nullopt when it failed.
  std::string Gdbus(const std::string& args, bool* ok = nullptr) const;

 private:
  bool Fail(const std::string& why);

  TempDir dir_;
  std::string extensionsDir_;
  std::string uuid_;
  std::string tag_;
  ChildProcess systemBus_;
  ChildProcess shell_;
  std::string busAddress_;
  std::string display_;
  std::string xauthority_;
  std::string wayland_;
  std::string dataDirs_;
  std::string error_;
};

// GNOME Shell as the window and compositing manager of an X server of its own (Xvfb), in a
// session bus, system bus and scratch directories of its own as above, with the program's
// extension enabled. Here GNOME Shell can be restarted while its clients go on: a new Shell
// replaces the running one, as a restart in an X11 session does.
class GnomeX11Session {
 public:
  explicit GnomeX11Session(const std::string& extensionsDir,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
  // As GnomeSession::ServeProgram.
  void ServeProgram(const std::string& path) const;
  GnomeX11Session(const GnomeX11Session&) = delete;
  GnomeX11Session& operator=(const GnomeX11Session&) = delete;
  ~GnomeX11Session();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  const std::string& busAddress() const { return busAddress_; }
  std::map<std::string, std::string> ClientEnvironment() const;
  // Starts a new GNOME Shell that replaces the running one, and waits until the old one has
  // gone and the extension is on the bus again, in the new Shell.
  bool RestartShell(std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

 private:
  bool Fail(const std::string& why);
  std::string Owner(const std::string& name) const;

  TempDir dir_;
  std::string tag_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<XServer> server_;
  ChildProcess systemBus_;
  ChildProcess session_;  // the session bus, alive while Shells come and go
  std::vector<ChildProcess> shells_;
  std::string display_;
  std::string busAddress_;
  std::string error_;
};

// One Wayland window in a process of its own (the program tarvik_wayland_test_window), ended by
// its process id when the object goes.
class WaylandWindowProcess {
 public:
  // Starts the window and waits until it is shown, calling `meanwhile` while it waits.
  WaylandWindowProcess(const GnomeSession& session, const std::string& title, int width = 300, int height = 200,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(20000),
                       const std::function<void()>& meanwhile = {});
  // The same on any compositor, with the client environment `env` (WAYLAND_DISPLAY among it).
  WaylandWindowProcess(const std::map<std::string, std::string>& env, const std::string& title, int width = 300,
                       int height = 200, std::chrono::milliseconds timeout = std::chrono::milliseconds(20000),
                       const std::function<void()>& meanwhile = {});
  ~WaylandWindowProcess();
  WaylandWindowProcess(const WaylandWindowProcess&) = delete;
  WaylandWindowProcess& operator=(const WaylandWindowProcess&) = delete;
  bool ok() const { return ok_; }
  pid_t pid() const { return process_.pid(); }
  // Sends one command (see the program) and waits until it is taken.
  bool Command(const std::string& line, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // What the window has printed so far, one line each: "shown", "ok", "size W H".
  std::string Output() const;
  // Whether the compositor has presented the window's first frame ("painted").
  bool Painted() const;
  void Stop();

 private:
  // How many lines of the window's output read `line`.
  int Lines(const std::string& line) const;

  TempDir dir_;
  ChildProcess process_;
  int toChild_ = -1;
  std::string output_;
  bool ok_ = false;
};

}  // namespace tarvik::testing
