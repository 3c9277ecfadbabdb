// The real program copied into a scratch directory of its own, with its set files beside it and
// its profile in windows/ (WINDIR), started on a display of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tarvik::testing {

class ProgramDirectory {
 public:
  ProgramDirectory() {
    dir = scratch.path() + "/";
    std::filesystem::copy_file(TARVIK32_PROGRAM, dir + "tarvik32");
    std::filesystem::create_directories(dir + "windows");
  }

  // The toolkit reports a window it handled out of order (e.g. shown again before its hiding was
  // done) as an internal error; no run of the program may leave one in its output.
  ~ProgramDirectory() {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".log") continue;
      const std::string text = ReadFile(entry.path().filename().string());
      EXPECT_EQ(text.find("qt.qpa.xcb: internal error"), std::string::npos) << entry.path().filename().string() << ":\n"
                                                                            << text;
    }
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The program with `args`, its output in `log` beside it, with `moreEnv` in its environment.
  ChildProcess StartOn(const std::string& display, const std::vector<std::string>& args = {},
                       const std::string& log = "tarvik32.log",
                       const std::map<std::string, std::string>& moreEnv = {}) {
    std::vector<std::string> argv{dir + "tarvik32"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env{{"DISPLAY", display},
                                           {"WINDIR", dir + "windows"},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"ASAN_OPTIONS", "detect_leaks=0"}};
    env.insert(moreEnv.begin(), moreEnv.end());
    return ChildProcess(argv, env, {}, dir + log);
  }

  TempDir scratch;
  std::string dir;
};

}  // namespace tarvik::testing
