// The real program in a scratch directory of its own, on a private display with openbox.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    dir = scratch.path() + "/";
    std::filesystem::copy_file(TARVIK32_PROGRAM, dir + "tarvik32");
    std::filesystem::create_directories(dir + "windows");
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ChildProcess Start(const std::vector<std::string>& args = {}, const std::string& log = "tarvik32.log") {
    std::vector<std::string> argv{dir + "tarvik32"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ChildProcess(argv,
                        {{"DISPLAY", desktop.server.display()},
                         {"WINDIR", dir + "windows"},
                         {"QT_QPA_PLATFORM", "xcb"},
                         {"ASAN_OPTIONS", "detect_leaks=0"}},
                        {}, dir + log);
  }

  xcb_window_t WaitForTitle(XClient& x, const std::string& title) {
    xcb_window_t w = 0;
    WaitUntil([&] { return (w = x.FindClientByTitle(title)) != 0; }, 20000ms, 50ms);
    return w;
  }

  Desktop desktop{"openbox", 1024, 768};
  TempDir scratch;
  std::string dir;
};

}  // namespace tarvik::testing
