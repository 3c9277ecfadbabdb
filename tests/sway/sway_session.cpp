#include "sway/sway_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/desktop_root.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

// The user an unprivileged sway runs as (nobody).
constexpr uid_t kSwayUser = 65534;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
  std::map<std::string, std::string> env;
  std::istringstream lines(ReadAll(path));
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return env;
}

std::optional<SwaySession::TreeWindow> FindIn(const QJsonObject& node, const std::string& title) {
  if (node.value("shell").isString() && node.value("name").toString().toStdString() == title) {
    const QJsonObject r = node.value("rect").toObject();
    const int deco = node.value("deco_rect").toObject().value("height").toInt();
    const int x = r.value("x").toInt(), y = r.value("y").toInt() - deco;
    return SwaySession::TreeWindow{node.value("id").toInteger(),
                                   Rect{x, y, x + r.value("width").toInt(), y + r.value("height").toInt() + deco},
                                   node.value("type").toString().toStdString()};
  }
  for (const char* key : {"nodes", "floating_nodes"}) {
    for (const QJsonValue& child : node.value(key).toArray()) {
      if (auto found = FindIn(child.toObject(), title)) return found;
    }
  }
  return std::nullopt;
}

void WriteExecutable(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), 0755);
}

}  // namespace

SwaySession::SwaySession() {
  namespace fs = std::filesystem;
  const std::string d = dir_.path();
  const bool unprivileged = DesktopRoot().empty();
  const uid_t user = unprivileged ? kSwayUser : 0;
  // sway's own directory belongs to the user it runs as; the clients' runtime directory is root's.
  ::chmod(d.c_str(), 0755);
  const std::string s = d + "/sway";
  for (const char* sub : {"", "/home", "/runtime"}) {
    fs::create_directories(s + sub);
    if (::chown((s + sub).c_str(), user, user) != 0) return;
  }
  ::chmod((s + "/runtime").c_str(), 0700);
  fs::create_directories(d + "/clients");
  ::chmod((d + "/clients").c_str(), 0700);
  // The older sway's Xwayland refuses every client unless told to take them all; the display it
  // serves is written for the test once sway runs its configuration's exec line.
  WriteExecutable(s + "/xwayland", "#!/bin/sh\nexec /usr/bin/Xwayland \"$@\" -ac\n");
  const std::string envFile = s + "/session.env";
  WriteExecutable(s + "/session.sh",
                  "#!/bin/sh\n"
                  "printf 'SWAYSOCK=%s\\nWAYLAND_DISPLAY=%s\\nDISPLAY=%s\\n' \"$SWAYSOCK\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" > '" +
                      envFile + ".tmp' && mv '" + envFile + ".tmp' '" + envFile + "'\n");
  std::ofstream(s + "/config") << "output HEADLESS-1 resolution 1280x800 position 0 0\n"
                                  "xwayland force\n"
                                  "exec " << s << "/session.sh\n";
  std::vector<std::string> argv{"sway", "-c", s + "/config"};
  if (unprivileged) {
    // Without CAP_FOWNER the unprivileged sway could not remove the display locks that X servers
    // ended by a signal left behind in /tmp, and would find no free display for Xwayland.
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                               "--clear-groups", "--inh-caps=+fowner", "--ambient-caps=+fowner"});
  }
  sway_ = ChildProcess(InDesktopSystem(argv, {d}),
                       {{"HOME", s + "/home"},
                        {"XDG_RUNTIME_DIR", s + "/runtime"},
                        {"XDG_CONFIG_HOME", s + "/home/.config"},
                        {"WLR_BACKENDS", "headless"},
                        {"WLR_RENDERER", "pixman"},
                        {"WLR_LIBINPUT_NO_DEVICES", "1"},
                        {"WLR_XWAYLAND", s + "/xwayland"},
                        {"WAYLAND_DISPLAY", ""},
                        {"DISPLAY", ""},
                        {"SWAYSOCK", s + "/runtime/sway-ipc.sock"},
                        {"DBUS_SESSION_BUS_ADDRESS", ""}},
                       {}, d + "/sway.log");
  if (!WaitUntil([&] { return fs::exists(envFile) || !sway_.Running(); }, std::chrono::seconds(60), 20ms) ||
      !fs::exists(envFile)) {
    why_ = "sway did not run its configuration's exec line";
    return;
  }
  std::map<std::string, std::string> env = ReadEnvFile(envFile);
  if (env["SWAYSOCK"].empty() || env["WAYLAND_DISPLAY"].empty() || env["DISPLAY"].empty()) {
    why_ = "sway's session lacks a socket or a display: " + ReadAll(envFile);
    return;
  }
  // The clients run as root with a runtime directory of their own: the Wayland socket by its path.
  env["WAYLAND_DISPLAY"] = s + "/runtime/" + env["WAYLAND_DISPLAY"];
  env["XDG_RUNTIME_DIR"] = d + "/clients";
  // A session bus for the program (notifications), on this machine.
  const std::string busFile = d + "/bus.address";
  WriteSessionBusConfig(d + "/session-bus.conf", d + "/clients");
  bus_ = ChildProcess({"dbus-run-session", "--config-file=" + d + "/session-bus.conf", "--", "sh", "-c",
                       "printf '%s' \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 100000",
                       busFile},
                      {}, {}, d + "/bus.log");
  if (!WaitUntil([&] { return fs::exists(busFile) || !bus_.Running(); }, std::chrono::seconds(20), 20ms) ||
      !fs::exists(busFile)) {
    why_ = "no session bus: " + ReadAll(d + "/bus.log");
    return;
  }
  env["DBUS_SESSION_BUS_ADDRESS"] = ReadAll(busFile);
  // Xwayland takes its first client only once it is up: wait for it to answer.
  const std::string display = env["DISPLAY"];
  ChildProcess probe({"sh", "-c", "for i in $(seq 200); do xprop -root -display \"$0\" >/dev/null 2>&1 && exit 0; sleep 0.1; done; exit 1", display});
  if (!WaitUntil([&] { return !probe.Running(); }, std::chrono::seconds(30), 20ms) || probe.status() != 0) {
    why_ = "Xwayland on " + display + " took no client";
    return;
  }
  env_ = env;
}

// sway and its Xwayland are in sway's process group (setpriv and in-root.sh exec into sway):
// the whole group ends, and the bus daemon with its own.
SwaySession::~SwaySession() {
  for (ChildProcess* p : {&sway_, &bus_}) {
    const pid_t group = p->pid();
    if (group <= 0) continue;
    ::kill(-group, SIGTERM);
    // The leader is reaped first: until then its group lasts.
    WaitUntil([&] { return !p->Running() && ::kill(-group, 0) != 0; }, std::chrono::seconds(5), 20ms);
    ::kill(-group, SIGKILL);
    p->Stop();
  }
}

std::string SwaySession::error() const {
  const std::string log = ReadAll(dir_.path() + "/sway.log");
  return why_ + "\n" + (log.size() > 3000 ? log.substr(log.size() - 3000) : log);
}

void SwaySession::Enter() const {
  for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
}

std::string SwaySession::Ask(const std::vector<std::string>& args) const {
  static int calls = 0;
  const std::string out = dir_.path() + "/swaymsg-" + std::to_string(++calls) + ".out";
  std::vector<std::string> argv{"swaymsg", "-s", env_.at("SWAYSOCK")};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess call(argv, {}, {}, out);
  WaitUntil([&] { return !call.Running(); }, std::chrono::seconds(20), 2ms);
  std::string answer = ReadAll(out);
  std::filesystem::remove(out);
  return answer;
}

std::string SwaySession::Version() const {
  const std::string reply = Ask({"-t", "get_version", "-r"});
  const auto at = reply.find("\"human_readable\"");
  if (at == std::string::npos) return "";
  const auto open = reply.find('"', reply.find(':', at));
  const auto close = reply.find('"', open + 1);
  return reply.substr(open + 1, close - open - 1);
}

std::string SwaySession::Command(const std::string& command) const { return Ask({"--", command}); }

std::string SwaySession::Tree() const { return Ask({"-t", "get_tree", "-r"}); }

std::optional<SwaySession::TreeWindow> SwaySession::FindWindow(const std::string& title) const {
  return FindIn(QJsonDocument::fromJson(QByteArray::fromStdString(Tree())).object(), title);
}

}  // namespace tarvik::testing
