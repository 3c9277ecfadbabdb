#include "desktop_session.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kwin/kwin_session.h"
#include "support/child_process.h"
#include "support/gnome_session.h"
#include "support/wait.h"

namespace tarvik::bench {
namespace {

using namespace tarvik::testing;

// The process named `comm` whose environment holds `name`=`value`; 0 when there is none.
pid_t FindProcess(const std::string& comm, const std::string& name, const std::string& value) {
  pid_t found = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string processName;
    std::getline(in, processName);
    if (processName == comm && HasTag(static_cast<pid_t>(pid), name, value)) found = static_cast<pid_t>(pid);
  }
  ::closedir(proc);
  return found;
}

class KWinDesktop final : public DesktopSession {
 public:
  explicit KWinDesktop(const DesktopPaths& paths) {
    if (!session_.ok()) return;
    probe_ = std::make_unique<ProbeLog>(session_.dir() + "/kwin.log", 1000);  // KWin's times are milliseconds
    running_ = session_.RunScript(paths.kwinProbe, "tarvik-bench-probe");
  }
  bool ok() const override { return session_.ok() && running_; }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.env(); }
  bool RealtimeClock() const override { return true; }
  pid_t CompositorPid() const override {
    return FindProcess("kwin_wayland", "XDG_RUNTIME_DIR", session_.env().at("XDG_RUNTIME_DIR"));
  }

 private:
  KWinSession session_;
  bool running_ = false;
};

class GnomeDesktop final : public DesktopSession {
 public:
  explicit GnomeDesktop(const DesktopPaths& paths)
      : session_(paths.gnomeExtension, GnomeSession::Extension::Enabled, std::chrono::seconds(60), {paths.gnomeProbe}) {
    probe_ = std::make_unique<ProbeLog>(session_.ClientEnvironment().at("HOME") + "/probe.log", 1);
  }
  bool ok() const override { return session_.ok(); }
  std::string error() const override { return session_.error(); }
  std::map<std::string, std::string> ClientEnvironment() const override { return session_.ClientEnvironment(); }
  bool RealtimeClock() const override { return false; }
  pid_t CompositorPid() const override {
    return FindProcess("gnome-shell", "TARVIK_GNOME_SESSION", session_.ClientEnvironment().at("TARVIK_GNOME_SESSION"));
  }

 private:
  GnomeSession session_;
};

}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::Start(const std::string& name, const DesktopPaths& paths) {
  if (name == "kwin") return std::make_unique<KWinDesktop>(paths);
  if (name == "gnome") return std::make_unique<GnomeDesktop>(paths);
  return nullptr;
}

bool BusHasName(const std::map<std::string, std::string>& env, const std::string& name) {
  TempDir dir;
  const std::string out = dir.path() + "/reply";
  ChildProcess ask({"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                   env, {}, out);
  if (!WaitUntil([&] { return !ask.Running(); }, std::chrono::seconds(10))) return false;
  std::ifstream in(out);
  const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return reply.find("true") != std::string::npos;
}

}  // namespace tarvik::bench
