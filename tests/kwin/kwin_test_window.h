// A window in a process of its own inside a KWin session: a Wayland client, or an X11 client on
// KWin's Xwayland.
#pragma once

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/child_process.h"

namespace tarvik::testing {

class KWinTestWindow {
 public:
  // The test's own clients; a terminal (size steps); a toolkit's demo that draws its own title
  // bar and shadow (client-side decorations), titled "Application Class" whatever `title` says.
  enum Kind { Wayland, X11, Xterm, CsdWayland, CsdX11 };
  // `env`: the session's variables (KWinSession::env()).
  KWinTestWindow(std::map<std::string, std::string> env, Kind kind, const std::string& title, int width = 300,
                 int height = 200)
      : title_(title) {
    titleFile_ = dir_.path() + "/title";
    const std::string log = dir_.path() + "/out.log";
    if (kind == Wayland) {
      env["QT_QPA_PLATFORM"] = "wayland";
      process_ = ChildProcess({TARVIK_WAYLAND_WINDOW, title, std::to_string(width), std::to_string(height), titleFile_},
                              env, {}, log);
    } else if (kind == X11) {
      env.erase("WAYLAND_DISPLAY");
      process_ = ChildProcess({TARVIK_TEST_WINDOW, title, std::to_string(width), std::to_string(height), "100", "100"},
                              env, {}, log);
    } else if (kind == Xterm) {
      env.erase("WAYLAND_DISPLAY");
      process_ = ChildProcess({"xterm", "-T", title, "-geometry", "40x10"}, env, {}, log);
    } else {
      env["GDK_BACKEND"] = kind == CsdWayland ? "wayland" : "x11";
      process_ = ChildProcess({"gtk3-demo"}, env, {}, log);
    }
  }
  ~KWinTestWindow() { process_.Stop(); }
  KWinTestWindow(const KWinTestWindow&) = delete;
  KWinTestWindow& operator=(const KWinTestWindow&) = delete;

  pid_t pid() const { return process_.pid(); }
  // The Wayland client takes the new title within a few milliseconds.
  void SetTitle(const std::string& title) {
    std::ofstream(titleFile_ + ".tmp") << title;
    std::filesystem::rename(titleFile_ + ".tmp", titleFile_);
  }
  // The Wayland client: SIGUSR1 asks KWin to maximise the window, SIGUSR2 to minimise it.
  void Signal(int signal) { ::kill(process_.pid(), signal); }
  void Stop() { process_.Stop(); }
  const std::string& title() const { return title_; }

 private:
  TempDir dir_;
  std::string title_;
  std::string titleFile_;
  ChildProcess process_;
};

}  // namespace tarvik::testing
