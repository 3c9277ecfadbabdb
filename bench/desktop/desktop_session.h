// A private Wayland desktop for the benchmark, with its probe running inside the compositor:
// KWin (kwin_wayland --virtual with Xwayland) or GNOME Shell (headless with the program's
// extension), each in a D-Bus session of its own with HOME and the XDG directories in a scratch
// directory; or sway or Wayfire (headless with Xwayland), followed through their IPC sockets.
// Everything it starts ends with the object.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "probe_log.h"

namespace tarvik::bench {

struct DesktopPaths {
  std::string kwinProbe;       // the probe script for KWin
  std::string gnomeExtension;  // the program's extension, a directory of its forms (one per uuid)
  std::string gnomeProbe;      // the probe extension, a directory of its forms (one per uuid)
};

class DesktopSession {
 public:
  // "kwin", "gnome", "sway" or "wayfire"; nullptr for another name.
  static std::unique_ptr<DesktopSession> Start(const std::string& name, const DesktopPaths& paths);
  virtual ~DesktopSession() = default;

  virtual bool ok() const = 0;
  virtual std::string error() const = 0;
  // What a client of the session needs: the Wayland and X displays, the session bus.
  virtual std::map<std::string, std::string> ClientEnvironment() const = 0;
  // The compositor's process (0 when it is not found).
  virtual pid_t CompositorPid() const = 0;
  // Whether the probe's times are on the real-time clock (else the monotonic one).
  virtual bool RealtimeClock() const = 0;
  // The program file that is to be served (GNOME's extension serves only the program installed
  // beside it).
  virtual void ServeProgram(const std::string&) {}
  // Whether the program takes its name on the session bus there (on sway and Wayfire nothing runs
  // inside the compositor that would call it).
  virtual bool ProgramOnBus() const { return true; }
  ProbeLog& probe() { return *probe_; }

 protected:
  std::unique_ptr<ProbeLog> probe_;
};

// Whether `name` has an owner on the session bus of `env`.
bool BusHasName(const std::map<std::string, std::string>& env, const std::string& name);

}  // namespace tarvik::bench
