/*
 * Puts four compositors behind the one DesktopSession interface. Start picks an adapter by name,
 * and the adapter owns the compositor's session and points a ProbeLog at the file its probe
 * writes. In KWin and GNOME Shell the writer runs inside the compositor; for sway and Wayfire it
 * is a thread of this process that appends to the same file the ProbeLog reads. An adapter is
 * returned even when its session did not come up, so a caller has to check ok() before it uses the
 * environment, the process id or probe().
 */
#include "desktop_session.h"


#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kwin/kwin_session.h"
#include "support/child_process.h"
#include "support/gnome_session.h"
#include "support/wait.h"
#include "sway/sway_session.h"
#include "sway_probe.h"
#include "wayfire/wayfire_session.h"
#include "wayfire_probe.h"

namespace tarvik::bench {
namespace {

using namespace tarvik::testing;

class KWinDesktop final : public DesktopSession {
 public:
  explicit KWinDesktop(const DesktopPaths& paths) {
    // After a failed start there is no log to follow: probe_ stays null and running_ false, so
    // ok() reports false.
    if (!session_.ok()) return;
    // The factor turns the script's times into microseconds: 1234 in the log becomes 1234000.
    probe_ = std::make_unique<ProbeLog>(session_.dir() + "/kwin.log", 1000);  // KWin's times are milliseconds
    running_ = session_.RunScript(paths.kwinProbe, "tarvik-bench-probe");
  }
  bool ok() const override { return session_.ok() && running_; }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.env(); }
  bool RealtimeClock() const override { return true; }
  pid_t CompositorPid() const override {
    // The name alone could also match a KWin that the benchmark is itself run from; the runtime
    // directory of this session tells them apart.
    return FindTaggedProcess("kwin_wayland", "XDG_RUNTIME_DIR", session_.env().at("XDG_RUNTIME_DIR"));
  }

 private:
  KWinSession session_;
  bool running_ = false;
};

class GnomeDesktop final : public DesktopSession {
 public:
  // The probe extension goes in with the program's own when the session is built, so no later step
  // starts it. Its times are taken as microseconds already (factor 1).
  explicit GnomeDesktop(const DesktopPaths& paths)
      : session_(paths.gnomeExtension, GnomeSession::Extension::Enabled, std::chrono::seconds(60), {paths.gnomeProbe}) {
    probe_ = std::make_unique<ProbeLog>(session_.ClientEnvironment().at("HOME") + "/probe.log", 1);
  }
  bool ok() const override { return session_.ok(); }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.ClientEnvironment(); }
  // Unlike the other three desktops, the times here are monotonic: a caller must take its own
  // times from the same clock before it subtracts one from the other.
  bool RealtimeClock() const override { return false; }
  void ServeProgram(const std::string& path) override { session_.ServeProgram(path); }
  pid_t CompositorPid() const override {
    return FindTaggedProcess("gnome-shell", "TARVIK_GNOME_SESSION", session_.ClientEnvironment().at("TARVIK_GNOME_SESSION"));
  }

 private:
  GnomeSession session_;
};

// sway follows no script: the probe is a thread of the benchmark's own on sway's socket.
class SwayDesktop final : public DesktopSession {
 public:
  SwayDesktop() {
    if (!session_.ok()) return;
    probe_ = std::make_unique<ProbeLog>(session_.dir() + "/probe.log", 1);
    // Writer and reader must be given the same path, since the file is all that links them.
    swayProbe_ = std::make_unique<SwayProbe>(session_.env().at("SWAYSOCK"), session_.dir() + "/probe.log");
  }
  // swayProbe_ is null when the session failed, so it is tested before it is asked.
  bool ok() const override { return session_.ok() && swayProbe_ && swayProbe_->ok(); }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.env(); }
  bool RealtimeClock() const override { return true; }
  bool ProgramOnBus() const override { return false; }
  pid_t CompositorPid() const override { return session_.pid(); }

 private:
  SwaySession session_;
  // Declared after session_ and so destroyed before it: the probe's thread is joined while the
  // session object still exists.
  std::unique_ptr<SwayProbe> swayProbe_;
};

// Wayfire's own events stand for the probe; its coordinates are the output's, and the bench's
// single output lies at (0,0).
class WayfireDesktop final : public DesktopSession {
 public:
  WayfireDesktop() {
    if (!session_.ok()) return;
    const std::string log = session_.dir() + "/probe.log";
    probe_ = std::make_unique<ProbeLog>(log, 1);
    // The watcher appends to the very file that probe_ reads.
    watcher_ = std::make_unique<WayfireProbe>(session_.socket(), log);
  }
  bool ok() const override { return session_.ok() && watcher_ && watcher_->ok(); }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.env(); }
  bool RealtimeClock() const override { return true; }
  bool ProgramOnBus() const override { return false; }
  pid_t CompositorPid() const override {
    return FindTaggedProcess("wayfire", "XDG_RUNTIME_DIR", session_.env().at("XDG_RUNTIME_DIR"));
  }

 private:
  WayfireSession session_;
  // Must stay below session_: members go in reverse order, so the watcher's thread ends before the
  // session does.
  std::unique_ptr<WayfireProbe> watcher_;
};

}  // namespace

// Only KWin and GNOME Shell load probes from files, so only they take the paths. A null result
// means an unknown name, not a failed start.
std::unique_ptr<DesktopSession> DesktopSession::Start(const std::string& name, const DesktopPaths& paths) {
  if (name == "kwin") return std::make_unique<KWinDesktop>(paths);
  if (name == "gnome") return std::make_unique<GnomeDesktop>(paths);
  if (name == "sway") return std::make_unique<SwayDesktop>();
  if (name == "wayfire") return std::make_unique<WayfireDesktop>();
  return nullptr;
}

// Asks the bus daemon itself through a dbus-send process and looks for "true" in its printed
// answer. False therefore also covers a bus that gave no answer.
bool BusHasName(const std::map<std::string, std::string>& env, const std::string& name) {
  TempDir dir;
  const std::string out = dir.path() + "/reply";
  ChildProcess ask({"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                   env, {}, out);
  // A bus that does not reply within 10 s counts as one where the name has no owner.
  if (!WaitUntil([&] { return !ask.Running(); }, std::chrono::seconds(10))) return false;
  std::ifstream in(out);
  const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return reply.find("true") != std::string::npos;
}

}  // namespace tarvik::bench
