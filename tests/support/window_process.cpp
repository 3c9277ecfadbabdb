/*
 * Starts the test window program with its output going to a file in a scratch directory, then
 * polls that file until a window id can be read, the process ends or the time runs out.
 */
#include "support/window_process.h"

#include <fstream>
#include <vector>

#include "support/wait.h"

namespace tarvik::testing {

WindowProcess::WindowProcess(const std::string& display, const std::string& title, int width, int height, int x,
                             int y, std::chrono::milliseconds timeout, const std::function<void()>& meanwhile) {
  const std::string output = dir_.path() + "/window";
  process_ = ChildProcess({TARVIK_TEST_WINDOW, title, std::to_string(width), std::to_string(height),
                           std::to_string(x), std::to_string(y)},
                          {{"DISPLAY", display}}, {}, output);
  if (process_.pid() == 0) return;
  WaitUntil(
      [&] {
        if (meanwhile) meanwhile();
        // Opened anew at each poll to see what was written since; while the file is missing or
        // empty, window_ stays 0.
        std::ifstream in(output);
        unsigned long id = 0;
        if (in >> id) window_ = static_cast<xcb_window_t>(id);
        return window_ != 0 || !process_.Running();
      },
      timeout, std::chrono::milliseconds(10));
}

}  // namespace tarvik::testing
