#include "platform/program_paths.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tarvik {
namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ProgramPaths, WindowsDirectoryRules) {
  struct Case {
    const char* windir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/win", "/x", "/h", "/srv/win/"},
      {"/srv/win/", "/x", "/h", "/srv/win/"},
      {nullptr, "/cfg", "/h", "/cfg/tarvik/"},
      {"", "/cfg/", "/h", "/cfg/tarvik/"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/tarvik/"},
      {nullptr, "relative/dir", "/home/u", "/home/u/.config/tarvik/"},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("WINDIR", c.windir);
    env.Set("XDG_CONFIG_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(WindowsDirectory(), c.expected) << (c.windir ? c.windir : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

TEST(ProgramPaths, ProgramDirectoryIsThatOfTheExecutable) {
  const auto exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(ProgramDirectory(), exe.parent_path().string() + "/");
}

}  // namespace
}  // namespace tarvik
