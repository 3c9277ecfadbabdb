// A window in a process of its own inside a Wayfire session: a native Wayland client (the
// program tarvik_wayland_test_window, which takes commands such as a late title on a pipe) or
// an X11 client on Wayfire's Xwayland.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/wait.h"

namespace tarvik::testing {

class WayfireTestWindow {
 public:
  enum Kind { Wayland, X11 };
  // `env`: the session's variables (WayfireSession::env()).
  WayfireTestWindow(std::map<std::string, std::string> env, Kind kind, const std::string& title, int width = 300,
                    int height = 200) {
    output_ = dir_.path() + "/out.log";
    if (kind == Wayland) {
      int fds[2];
      if (::pipe(fds) != 0) return;
      toChild_ = fds[1];
      ::fcntl(toChild_, F_SETFD, FD_CLOEXEC);
      env["TARVIK_COMMAND_FD"] = std::to_string(fds[0]);
      env["QT_QPA_PLATFORM"] = "wayland";
      env.erase("DISPLAY");
      // Qt's Wayland client leaves allocations of libwayland-client behind at exit.
      env["ASAN_OPTIONS"] = "detect_leaks=0";
      process_ = ChildProcess({TARVIK_WAYLAND_TEST_WINDOW, title, std::to_string(width), std::to_string(height)}, env,
                              {fds[0]}, output_);
      ::close(fds[0]);
    } else {
      env.erase("WAYLAND_DISPLAY");
      process_ = ChildProcess({TARVIK_TEST_WINDOW, title, std::to_string(width), std::to_string(height), "100", "100"},
                              env, {}, output_);
    }
  }
  ~WayfireTestWindow() {
    process_.Stop();
    if (toChild_ >= 0) ::close(toChild_);
  }
  WayfireTestWindow(const WayfireTestWindow&) = delete;
  WayfireTestWindow& operator=(const WayfireTestWindow&) = delete;

  pid_t pid() const { return process_.pid(); }
  bool Running() { return process_.Running(); }
  // What the window's process wrote, for a failure's message.
  std::string Output() const {
    std::ifstream in(output_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The Wayland window: one command of tarvik_wayland_test_window ("title TEXT", "minimize"), taken
  // once it has answered.
  bool Command(const std::string& line) {
    if (toChild_ < 0) return false;
    const int before = Lines("ok");
    const std::string text = line + "\n";
    if (::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    return WaitUntil([&] { return Lines("ok") > before; }, std::chrono::seconds(10));
  }
  void Stop() { process_.Stop(); }

 private:
  int Lines(const std::string& line) const {
    std::ifstream in(output_);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
    return n;
  }

  TempDir dir_;
  std::string output_;
  int toChild_ = -1;
  ChildProcess process_;
};

}  // namespace tarvik::testing
