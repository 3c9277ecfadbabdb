// The real program in a scratch directory of its own, on a private display with openbox.
#pragma once

#include <gtest/gtest.h>

#include "program_directory.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {

class Program : public ::testing::Test, protected ProgramDirectory {
 protected:
  void SetUp() override { ASSERT_TRUE(desktop.ok()) << desktop.error(); }

  ChildProcess Start(const std::vector<std::string>& args = {}, const std::string& log = "tarvik32.log",
                     const std::map<std::string, std::string>& moreEnv = {}) {
    return StartOn(desktop.server.display(), args, log, moreEnv);
  }

  xcb_window_t WaitForTitle(XClient& x, const std::string& title) {
    xcb_window_t w = 0;
    WaitUntil([&] { return (w = x.FindClientByTitle(title)) != 0; }, 20000ms, 50ms);
    return w;
  }

  Desktop desktop{"openbox", 1024, 768};
};

}  // namespace tarvik::testing
