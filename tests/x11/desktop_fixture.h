// Tests against a real X server, run once per window manager: each window manager gets a display
// of its own, started the first time one of its tests runs and ended after the last.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/x11/x11_window_system.h"
#include "support/x_client.h"
#include "support/wait.h"
#include "support/x_session.h"

namespace tarvik::testing {

// The desktop of a window manager, shared by the tests of that window manager.
Desktop& DesktopFor(const std::string& windowManager);

class DesktopTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Lets the window manager settle before taking the list of clients the test starts from.
  void SetUp() override;
  // Closes the test's connections and waits until the window manager has let go of the test's
  // windows, so that the next test starts from a quiet desktop (window ids come back with new
  // clients).
  void TearDown() override;

  const std::string& wm() const { return GetParam(); }
  const std::string& display() const { return desktop_->server.display(); }
  // Waits (with BeginTick, as the program's timer would) until `done` holds.
  template <class Predicate>
  bool Eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    return WaitUntil(
        [&] {
          ws->BeginTick();
          return done();
        },
        timeout);
  }
  // A managed window of the test client; the connection takes it along when the test ends.
  xcb_window_t Managed(WindowSpec spec);

  Desktop* desktop_ = nullptr;
  // Listed once the window manager had settled, before the test began.
  std::vector<xcb_window_t> initialClients_;
  std::unique_ptr<XClient> client;
  std::unique_ptr<X11WindowSystem> ws;
};

std::string WindowManagerName(const ::testing::TestParamInfo<std::string>& info);

#define TARVIK_ON_EVERY_WINDOW_MANAGER(Fixture)                                                     \
  INSTANTIATE_TEST_SUITE_P(WindowManagers, Fixture,                                                \
                           ::testing::ValuesIn(::tarvik::testing::WindowManager::Names()),         \
                           ::tarvik::testing::WindowManagerName)

}  // namespace tarvik::testing
