// A top-level window in a client process of its own (the program tarvik_test_window), ended by
// its process id when the object goes.
#pragma once

#include <functional>
#include <xcb/xcb.h>

#include <chrono>
#include <string>

#include "support/child_process.h"

namespace tarvik::testing {

class WindowProcess {
 public:
  // Starts the program on `display` with a window titled `title` of the given client size and
  // position, and waits until the window manager manages it, calling `meanwhile` while it waits.
  WindowProcess(const std::string& display, const std::string& title, int width = 300, int height = 200,
                int x = 100, int y = 100, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000),
                const std::function<void()>& meanwhile = {});
  bool ok() const { return window_ != 0; }
  xcb_window_t window() const { return window_; }
  pid_t pid() const { return process_.pid(); }
  // Ends the process; the server destroys its window.
  void Stop() { process_.Stop(); }

 private:
  TempDir dir_;
  ChildProcess process_;
  xcb_window_t window_ = 0;
};

}  // namespace tarvik::testing
