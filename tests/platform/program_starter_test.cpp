#include "platform/posix/detached_program_starter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/wait.h"

namespace tarvik {
namespace {

using testing::TempDir;
using testing::WaitUntil;

TEST(SplitCommandLine, BlanksSeparateQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"saver.scr /S", {"saver.scr", "/S"}},
      {"  a   b\tc  ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\saver.scr\" /S", {"C:\\Program Files\\saver.scr", "/S"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"x \"\" y", {"x", "", "y"}},
      {"open \"unterminated rest", {"open", "unterminated rest"}},
      {"$HOME ~ *.scr;rm", {"$HOME", "~", "*.scr;rm"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DetachedProgramStarter, StartsDetachedWithItsWordsAndNoneOfOurFiles) {
  TempDir dir;
  const std::string script = dir.path() + "/report.sh";
  const std::string out = dir.path() + "/report";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\n"
      << "printf '%s|' \"$@\" > " << out << ".args\n"
      << "cat /proc/$$/stat > " << out << ".stat\n"
      << "ls -l /proc/$$/fd > " << out << ".fds\n"
      << "echo done > " << out << ".done\n";
  }
  ::chmod(script.c_str(), 0755);
  // An open file of ours that a careless start would hand on.
  const std::string marker = dir.path() + "/leak-marker";
  const int leaked = ::open(marker.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(leaked, 3);

  DetachedProgramStarter starter;
  ASSERT_TRUE(starter.Start(script + " \"two words\" plain \"\" /S"));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out + ".done"); }));
  ::close(leaked);

  EXPECT_EQ(ReadAll(out + ".args"), "two words|plain||/S|");
  // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
  std::istringstream stat(ReadAll(out + ".stat"));
  std::string pid, comm, state, ppid, pgrp, session;
  stat >> pid >> comm >> state >> ppid >> pgrp >> session;
  EXPECT_NE(std::stol(session), static_cast<long>(::getsid(0))) << "the program runs in a session of its own";
  EXPECT_NE(ppid, std::to_string(::getpid())) << "the program is not our child";
  const std::string fds = ReadAll(out + ".fds");
  EXPECT_EQ(fds.find("leak-marker"), std::string::npos) << "an open file was handed on:\n" << fds;
  EXPECT_NE(fds.find("0 -> /dev/null"), std::string::npos) << fds;
  // Nothing is left for us to reap.
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(DetachedProgramStarter, NothingToStart) {
  DetachedProgramStarter starter;
  EXPECT_FALSE(starter.Start(""));
  EXPECT_FALSE(starter.Start("   "));
  EXPECT_FALSE(starter.Start("/nonexistent/saver.scr /S"));
  EXPECT_FALSE(starter.Start("no-such-program-of-tarvik /S"));
}

}  // namespace
}  // namespace tarvik
