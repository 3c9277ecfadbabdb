#include "support/x_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/display_fd.h"
#include "support/wait.h"
#include "support/x_client.h"

namespace tarvik::testing {
namespace {

constexpr const char* kTagName = "TARVIK_TEST_TAG";

std::string NewTag() {
  static std::atomic<int> counter{0};
  return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::vector<std::string> CommandFor(const std::string& name) {
  if (name == "openbox") return {"openbox", "--sm-disable"};
  // xfwm4 manages no window without a D-Bus session.
  if (name == "xfwm4") return {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
  if (name == "xfwm4_compositor")
    return {"dbus-run-session", "--", "xfwm4", "--compositor=on", "--sm-client-disable"};
  // xcompmgr carries the tag too, so it is ended with the window manager.
  if (name == "openbox_xcompmgr") return {"sh", "-c", "xcompmgr & exec openbox --sm-disable"};
  if (name == "fluxbox") return {"fluxbox"};
  if (name == "icewm") return {"icewm"};
  return {};
}

// Settings the window manager reads at start, written into its fresh home directory.
void PrepareHome(const std::string& name, const std::string& home) {
  if (name == "fluxbox") {
    // Without this, fluxbox hands the style's wallpaper to a helper that, finding no wallpaper
    // program, opens a message window seconds after the start: a client nobody asked for.
    std::filesystem::create_directories(home + "/.fluxbox");
    std::ofstream(home + "/.fluxbox/overlay") << "background: unset\n";
  }
}

}  // namespace

XServer::XServer(int width, int height) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  process_ = ChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                           "-noreset"},
                          {}, {fds[1]}, "/dev/null");
  ::close(fds[1]);
  const std::string number = ReadDisplayNumber(fds[0], std::chrono::seconds(20));
  ::close(fds[0]);
  if (number.empty()) {
    process_.Stop();
    return;
  }
  display_ = ":" + number;
}

WindowManager::WindowManager(const std::string& name, const std::string& display) : name_(name), tag_(NewTag()) {
  const auto command = CommandFor(name);
  if (command.empty()) {
    error_ = "unknown window manager " + name;
    return;
  }
  const std::string home = home_.path();
  PrepareHome(name, home);
  process_ = ChildProcess(command, {{"DISPLAY", display},
                                    {"HOME", home},
                                    {"XDG_CONFIG_HOME", home + "/.config"},
                                    {"XDG_CACHE_HOME", home + "/.cache"},
                                    {"XDG_DATA_HOME", home + "/.local/share"},
                                    {"DBUS_SESSION_BUS_ADDRESS", ""},
                                    {kTagName, tag_}},
                          {}, home + "/window-manager.log");
  if (process_.pid() == 0) {
    error_ = "could not start " + name;
    return;
  }
  XClient client(display);
  if (!client.ok()) {
    error_ = "cannot connect to " + display;
    return;
  }
  // The window manager announces itself, then a probe window must really get managed.
  const bool announced = WaitUntil(
      [&] {
        if (!process_.Running()) return false;
        const auto check = client.Cardinals(client.root(), "_NET_SUPPORTING_WM_CHECK");
        if (check.empty()) return false;
        const auto self = client.Cardinals(check[0], "_NET_SUPPORTING_WM_CHECK");
        return !self.empty() && self[0] == check[0];
      },
      std::chrono::seconds(30), std::chrono::milliseconds(20));
  if (!announced) {
    error_ = name + " did not announce itself";
    return;
  }
  // A window mapped while the window manager is still starting can be passed over (openbox
  // drops it): probe with fresh windows until one gets managed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ok_ && std::chrono::steady_clock::now() < deadline && process_.Running())
    ok_ = Settle(client, std::chrono::milliseconds(1000));
  if (!ok_) error_ = name + " did not manage a window";
}

bool WindowManager::Settle(XClient& client, std::chrono::milliseconds timeout) {
  WindowSpec probe;
  probe.title = "window manager probe";
  const xcb_window_t w = client.Create(probe);
  const bool managed = client.WaitManaged(w, timeout);
  client.Destroy(w);
  const bool released = WaitUntil(
      [&] {
        const auto clients = client.ClientList();
        return std::find(clients.begin(), clients.end(), w) == clients.end();
      },
      std::chrono::seconds(5));
  return managed && released;
}

bool WindowManager::Owns(pid_t pid) const { return HasTag(pid, kTagName, tag_); }

WindowManager::~WindowManager() {
  // fluxbox has been seen to ignore SIGTERM: Stop goes on with SIGKILL after a grace time.
  process_.Stop(std::chrono::milliseconds(2000));
  EndProcessesTagged(kTagName, tag_);
}

Desktop::Desktop(const std::string& windowManager, int width, int height) : server(width, height) {
  if (server.ok()) manager = std::make_unique<WindowManager>(windowManager, server.display());
}

std::string Desktop::error() const {
  if (!server.ok()) return "Xvfb did not start";
  if (!manager) return "no window manager";
  return manager->error();
}

Xterm::Xterm(const std::string& display, const std::string& title, const std::vector<std::string>& extraArgs) {
  std::vector<std::string> argv = {"xterm", "-T", title, "-geometry", "80x24+50+50"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  argv.insert(argv.end(), {"-e", "sleep", "3600"});
  process_ = ChildProcess(argv, {{"DISPLAY", display}}, {}, "/dev/null");
  if (process_.pid() == 0) return;
  XClient client(display);
  if (!client.ok()) return;
  WaitUntil([&] { return (window_ = client.FindClientByTitle(title)) != 0; }, std::chrono::seconds(20),
            std::chrono::milliseconds(20));
  if (window_ && !client.WaitManaged(window_, std::chrono::seconds(10))) window_ = 0;
}

}  // namespace tarvik::testing
