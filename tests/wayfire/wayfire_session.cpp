#include "wayfire/wayfire_session.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/desktop_root.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

// The unprivileged user Wayfire runs as.
constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The word after `marker` in `text`; empty when the marker is not there.
std::string WordAfter(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  if (at == std::string::npos) return {};
  const auto from = at + marker.size();
  const auto end = text.find_first_of(" \n", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

WayfireSession::WayfireSession(const std::string& plugins) {
  namespace fs = std::filesystem;
  const std::string d = dir_.path();
  // The user Wayfire runs as reads its configuration here and owns its runtime directory; the
  // scratch directory of a run in a root, which holds this one, lets it pass.
  fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec);
  if (const char* scratch = std::getenv("TARVIK_TEST_SCRATCH");
      scratch != nullptr && fs::path(d).parent_path() == fs::path(scratch)) {
    fs::permissions(scratch, fs::perms::others_exec, fs::perm_options::add);
  }
  for (const char* sub : {"/home", "/runtime"}) {
    fs::create_directories(d + sub);
    if (::chown((d + sub).c_str(), kUser, kGroup) != 0) return;
  }
  fs::permissions(d + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  // Xwayland as Wayfire starts it lets only Wayfire's user in; the test's clients run as root.
  const std::string xwayland = d + "/xwayland";
  std::ofstream(xwayland) << "#!/bin/sh\nexec /usr/bin/Xwayland \"$@\" -ac\n";
  fs::permissions(xwayland, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const std::string config = d + "/wayfire.ini";
  std::ofstream(config) << "[core]\nplugins = " << plugins << "\nxwayland = true\n"
                        << "[output:HEADLESS-1]\nmode = 1280x800@60000\n";
  socket_ = d + "/runtime/wayfire.socket";
  const std::string log = d + "/wayfire.log";
  // Without CAP_FOWNER the unprivileged Wayfire could not remove the display locks that X servers
  // ended by a signal left behind in /tmp, and would find no free display for Xwayland.
  process_ = ChildProcess(InDesktopSystem({"setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kGroup),
                                           "--clear-groups", "--inh-caps=+fowner", "--ambient-caps=+fowner",
                                           "wayfire", "-c", config},
                                          {d}),
                          {{"HOME", d + "/home"},
                           {"XDG_CONFIG_HOME", d + "/home/.config"},
                           {"XDG_RUNTIME_DIR", d + "/runtime"},
                           {"WLR_BACKENDS", "headless"},
                           {"WLR_RENDERER", "pixman"},
                           {"WLR_LIBINPUT_NO_DEVICES", "1"},
                           {"WLR_XWAYLAND", xwayland},
                           {"_WAYFIRE_SOCKET", socket_},
                           {"WAYLAND_DISPLAY", ""},
                           {"DISPLAY", ""},
                           {"DBUS_SESSION_BUS_ADDRESS", ""}},
                          {}, log);
  // Wayfire names its Wayland socket and Xwayland's display in its output.
  std::string wayland, display;
  const bool ipc = plugins.find("ipc") != std::string::npos;
  const auto named = [&] {
    const std::string out = ReadAll(log);
    wayland = WordAfter(out, "Using socket name ");
    display = WordAfter(out, "Starting Xwayland on ");
    return !wayland.empty() && !display.empty();
  };
  if (!WaitUntil([&] { return (named() && (!ipc || fs::exists(socket_))) || !process_.Running(); },
                 std::chrono::seconds(60), std::chrono::milliseconds(20)) ||
      !named()) {
    return;
  }
  // Xwayland takes clients once its socket listens (abstract, shared with this machine).
  const bool xReady = WaitUntil(
      [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + display.substr(1);
        std::memcpy(a.sun_path + 1, name.data(), name.size());
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a),
                                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0;
        ::close(fd);
        return up || !process_.Running();
      },
      std::chrono::seconds(30), std::chrono::milliseconds(20));
  if (!xReady || !process_.Running()) return;
  env_ = {{"WAYLAND_DISPLAY", wayland}, {"DISPLAY", display}, {"XDG_RUNTIME_DIR", d + "/runtime"}};
  if (ipc) env_["WAYFIRE_SOCKET"] = socket_;
}

// Wayfire and its Xwayland are in the process group of the command that started it.
WayfireSession::~WayfireSession() {
  const pid_t group = process_.pid();
  if (group <= 0) return;
  ::kill(-group, SIGTERM);
  // The leader is reaped first: until then its group stays.
  WaitUntil([&] { return !process_.Running() && ::kill(-group, 0) != 0; }, std::chrono::seconds(5),
            std::chrono::milliseconds(20));
  ::kill(-group, SIGKILL);
  process_.Stop();
}

std::string WayfireSession::error() const {
  const std::string log = ReadAll(dir_.path() + "/wayfire.log");
  return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
}

void WayfireSession::Enter() const {
  for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
}

std::string WayfireSession::Call(const std::string& method, const std::string& data) const {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, socket_.data(), std::min(socket_.size(), sizeof(a.sun_path) - 1));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    ::close(fd);
    return {};
  }
  const std::string text = "{\"method\":\"" + method + "\",\"data\":" + data + "}";
  std::string frame(4, '\0');
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((text.size() >> (8 * i)) & 0xff);
  frame += text;
  std::string answer;
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
    unsigned char header[4];
    if (::recv(fd, header, 4, MSG_WAITALL) == 4) {
      const std::uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | std::uint32_t{header[3]} << 24;
      answer.resize(n);
      if (::recv(fd, answer.data(), n, MSG_WAITALL) != static_cast<ssize_t>(n)) answer.clear();
    }
  }
  ::close(fd);
  return answer;
}

int WayfireSession::AddOutput(int width, int height) const {
  const std::string answer = Call("wayfire/create-headless-output",
                                  "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}");
  // {"result":"ok","output":{"id":N,...
  const std::string id = WordAfter(answer, "\"output\":{\"id\":");
  if (id.empty()) return 0;
  // Wayfire lists a new output once it has enabled it, a moment after the answer, and at first
  // over the first one: the test goes on once it lies beside it.
  const std::string listed = "{\"id\":" + std::to_string(std::atoi(id.c_str())) + ",";
  WaitUntil(
      [&] {
        const std::string outputs = Call("window-rules/list-outputs");
        const auto at = outputs.find(listed);
        if (at == std::string::npos) return false;
        const auto geometry = outputs.find("\"geometry\":{\"x\":", at);
        return geometry != std::string::npos && outputs.compare(geometry + 16, 2, "0,") != 0;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(10));
  return std::atoi(id.c_str());
}

std::optional<WayfireSession::View> WayfireSession::FindView(const std::string& title) const {
  const QJsonArray views = QJsonDocument::fromJson(QByteArray::fromStdString(Call("window-rules/list-views"))).array();
  for (const QJsonValue& v : views) {
    const QJsonObject o = v.toObject();
    if (o.value("title").toString().toStdString() != title) continue;
    const QJsonObject g = o.value("geometry").toObject();
    const int x = g.value("x").toInt(), y = g.value("y").toInt();
    return View{o.value("id").toInteger(), o.value("output-id").toInteger(),
                Rect{x, y, x + g.value("width").toInt(), y + g.value("height").toInt()}};
  }
  return std::nullopt;
}

void WayfireSession::Focus(const std::string& title) const {
  if (const auto view = FindView(title)) Call("window-rules/focus-view", "{\"id\":" + std::to_string(view->id) + "}");
}

}  // namespace tarvik::testing
