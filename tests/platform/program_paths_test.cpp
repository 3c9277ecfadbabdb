/*
 * Checks how the program decides where its files lie: first the directories derived from
 * environment variables and from the executable, then the layout built on them, and last the
 * lookup of single files in that layout. The layout tests build small directory trees under a
 * temporary root and pass the program and configuration directories in, so they don't depend on
 * where the test binary lies. Directory strings end in a slash throughout, because file names are
 * appended to them directly.
 */
#include "platform/posix/program_paths.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/posix/posix_files.h"
#include "support/child_process.h"

namespace tarvik {
namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value; a second one would otherwise save the
    // test's own value as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // The text is copied because setenv may invalidate the pointer from getenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // Null removes the variable, while "" leaves it set but empty. The cases below use both.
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
  // An empty optional means that the variable was not set before, so the destructor unsets it
  // instead of giving it an empty value.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ProgramPaths, WindowsDirectoryRules) {
  struct Case {
    const char* windir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // WINDIR wins and is used as it is, with a slash added if it lacks one. Otherwise "tarvik/" goes
  // below XDG_CONFIG_HOME, or below .config in HOME. An empty variable counts as unset, and a
  // relative XDG path is passed over.
  const Case cases[] = {
      {"/srv/win", "/x", "/h", "/srv/win/"},
      {"/srv/win/", "/x", "/h", "/srv/win/"},
      {nullptr, "/cfg", "/h", "/cfg/tarvik/"},
      {"", "/cfg/", "/h", "/cfg/tarvik/"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/tarvik/"},
      {nullptr, "relative/dir", "/home/u", "/home/u/.config/tarvik/"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the variables are restored before the next one starts.
    Environment env;
    env.Set("WINDIR", c.windir);
    env.Set("XDG_CONFIG_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(WindowsDirectory(), c.expected) << (c.windir ? c.windir : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

TEST(ProgramPaths, StateDirectoryRules) {
  // The same rules as for the configuration directory, without a WINDIR override: "/st" and "/st/"
  // give one result, and null, empty and relative values fall back to HOME.
  const struct {
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/st", "/st/tarvik/"}, {"/st/", "/st/tarvik/"}, {nullptr, "/home/u/.local/state/tarvik/"},
      {"", "/home/u/.local/state/tarvik/"}, {"rel", "/home/u/.local/state/tarvik/"},
  };
  for (const auto& c : cases) {
    Environment env;
    env.Set("XDG_STATE_HOME", c.xdg);
    env.Set("HOME", "/home/u");
    EXPECT_EQ(UserStateDirectory(), c.expected) << (c.xdg ? c.xdg : "-");
    EXPECT_EQ(CurrentProgramLayout().userStateDir, c.expected);
  }
}

TEST(ProgramPaths, ProgramDirectoryIsThatOfTheExecutable) {
  // canonical resolves the /proc link to the real path of the running test binary.
  const auto exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(ProgramDirectory(), exe.parent_path().string() + "/");
}

// Installed means: the program lies in a "bin/" directory with a sibling "share/tarvik32/".
TEST(ProgramLayout, InstalledOnlyInBinBesideShare) {
  testing::TempDir root;
  const std::string r = root.path() + "/";
  // Each tree but the first misses one condition: opt/t/share has no tarvik32, build has no share,
  // portable is not a bin directory, x has a longer name that merely begins with tarvik32, and y
  // has bin2 instead of bin.
  for (const char* dir : {"usr/bin", "usr/share/tarvik32", "opt/t/bin", "opt/t/share", "build/bin", "portable",
                          "x/bin", "x/share/tarvik32x", "y/bin2", "y/share/tarvik32", "z/bin", "z/share"}) {
    std::filesystem::create_directories(r + dir);
  }
  std::ofstream(r + "z/share/tarvik32");  // a file, not a directory
  const std::string config = "/home/u/.config/tarvik/";
  struct Case {
    const char* programDir;
    bool installed;
  };
  const Case cases[] = {
      {"usr/bin/", true},  {"opt/t/bin/", false}, {"build/bin/", false}, {"portable/", false},
      {"x/bin/", false},   {"y/bin2/", false},    {"z/bin/", false},
  };
  for (const Case& c : cases) {
    const std::string dir = r + c.programDir;
    const ProgramLayout layout = DecideProgramLayout(dir, config);
    EXPECT_EQ(layout.installed, c.installed) << c.programDir;
    if (c.installed) {
      EXPECT_EQ(layout.userFilesDir, config);
      // The order is the search order: the user's directory comes before the shipped one.
      EXPECT_EQ(layout.shippedFileDirs, (std::vector<std::string>{config, r + "usr/share/tarvik32/"}));
      EXPECT_EQ(layout.programFilesDir, r + "usr/share/tarvik32/");
    } else {
      // When not installed, the program's directory serves all three purposes and the
      // configuration directory is not used.
      EXPECT_EQ(layout.userFilesDir, dir) << c.programDir;
      EXPECT_EQ(layout.shippedFileDirs, std::vector<std::string>{dir}) << c.programDir;
      EXPECT_EQ(layout.programFilesDir, dir) << c.programDir;
    }
  }
}

// The KWin script runs inside the compositor: it comes from the program's own directory (the
// shipped one when installed, beside the binary in a build tree), never from the user's, whatever
// lies there.
TEST(ProgramLayout, CodeComesOnlyFromTheProgramsOwnDirectory) {
  testing::TempDir root;
  const std::string r = root.path() + "/";
  const std::string config = r + "home/.config/tarvik/";
  for (const char* dir : {"usr/bin", "usr/share/tarvik32", "home/.config/tarvik", "build/bin"}) {
    std::filesystem::create_directories(r + dir);
  }
  // The script is planted in the user's directory in both letter cases, so a search like the one
  // for shipped files would find it there.
  for (const std::string& dir : {config, r + "usr/share/tarvik32/"}) {
    std::ofstream(dir + "tarvik32_kwin.js") << "script";
    std::ofstream(dir + "TARVIK32_KWIN.JS") << "script";
  }
  EXPECT_EQ(ProgramCodePath(DecideProgramLayout(r + "usr/bin/", config), "tarvik32_kwin.js"),
            r + "usr/share/tarvik32/tarvik32_kwin.js");
  // No script was put in build/bin, and the path still points there: the location follows from the
  // layout, with no fallback to a directory that has the file.
  EXPECT_EQ(ProgramCodePath(DecideProgramLayout(r + "build/bin/", config), "tarvik32_kwin.js"),
            r + "build/bin/tarvik32_kwin.js");
}

// A shipped file is taken from the user's directory first, then from the shipped directory,
// in either under its own letter case.
TEST(ProgramLayout, ShippedFilesUserDirectoryFirstAnyLetterCase) {
  testing::TempDir root;
  const std::string user = root.path() + "/user/", shipped = root.path() + "/share/";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(shipped);
  std::ofstream(shipped + "TARVIK32.DOC") << "shipped";
  std::ofstream(shipped + "tk_alarm.wav") << "shipped";
  std::ofstream(shipped + "TARVIK32.HIS") << "shipped";
  std::ofstream(user + "Tarvik32.his") << "own";
  // Marks the layout as installed and lists the user's directory ahead of the shipped one; the
  // members not given keep their defaults.
  const ProgramLayout layout{true, user, {user, shipped}};
  PosixFiles files;
  struct Case {
    const char* name;
    std::string dir;
    const char* found;
  };
  // TARVIK32.HIS lies in the shipped directory under exactly that name, yet the user's
  // Tarvik32.his is taken: directory order outranks an exact match in case.
  const Case cases[] = {
      {"TARVIK32.DOC", shipped, "TARVIK32.DOC"},
      {"TK_ALARM.WAV", shipped, "tk_alarm.wav"},
      {"TARVIK32.HIS", user, "Tarvik32.his"},
  };
  for (const Case& c : cases) {
    const auto found = FindShippedFile(files, layout, c.name);
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->dir, c.dir) << c.name;
    // The name returned is the spelling on disk, which a case-sensitive file system needs for
    // opening the file.
    EXPECT_EQ(found->name, c.found) << c.name;
  }
  EXPECT_FALSE(FindShippedFile(files, layout, "MISSING.TXT"));
}

}  // namespace
}  // namespace tarvik
