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
using namespace std::chrono_literals;

TEST(SplitCommandLine, BlanksSeparateQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes may open inside a word: in a"b c"d e the quoted blank joins its neighbours, giving "ab
  // cd" and "e". An empty pair still makes a word, and shell characters pass through unexpanded.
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

// Runs, and is not a zombie that nobody has reaped yet.
bool Alive(pid_t pid) {
  std::istringstream stat(ReadAll("/proc/" + std::to_string(pid) + "/stat"));
  std::string id, comm, state;
  stat >> id >> comm >> state;
  return !state.empty() && state != "Z" && state != "X";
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
  // Opened without O_CLOEXEC, so it would survive an exec unless the starter closes or marks it.
  const int leaked = ::open(marker.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(leaked, 3);

  DetachedProgramStarter starter;
  ASSERT_TRUE(starter.Start(script + " \"two words\" plain \"\" /S"));
  // The script writes .done last, so once it exists the other three files are complete.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out + ".done"); }));
  ::close(leaked);

  EXPECT_EQ(ReadAll(out + ".args"), "two words|plain||/S|");
  // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
  std::istringstream stat(ReadAll(out + ".stat"));
  std::string pid, comm, state, ppid, pgrp, session;
  // Splitting at blanks works because the script's name, which stands in comm, has none.
  stat >> pid >> comm >> state >> ppid >> pgrp >> session;
  EXPECT_NE(std::stol(session), static_cast<long>(::getsid(0))) << "the program runs in a session of its own";
  EXPECT_NE(ppid, std::to_string(::getpid())) << "the program is not our child";
  const std::string fds = ReadAll(out + ".fds");
  EXPECT_EQ(fds.find("leak-marker"), std::string::npos) << "an open file was handed on:\n" << fds;
  EXPECT_NE(fds.find("0 -> /dev/null"), std::string::npos) << fds;
  // Nothing is left for us to reap.
  int status = 0;
  // 0 would mean a child still running, a positive result one to reap; -1 with ECHILD means there
  // is none.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(DetachedProgramStarter, NothingToStart) {
  TempDir dir;
  // Found, but the system cannot run it.
  const std::string notAProgram = dir.path() + "/not-a-program";
  std::ofstream(notAProgram) << "\x7f" << "ELF garbage";
  ::chmod(notAProgram.c_str(), 0755);
  DetachedProgramStarter starter;
  for (const std::string& line : {std::string(), std::string("   "), std::string("/nonexistent/saver.scr /S"),
                                  std::string("no-such-program-of-tarvik /S"), notAProgram + " /S"}) {
    EXPECT_EQ(starter.Start(line), nullptr) << line;
  }
}

// A program that runs until it is told to end, and one that forks a child and exits at once:
// the started program runs as long as its own process does, whatever it left running.
TEST(DetachedProgramStarter, TellsWhetherTheStartedProgramStillRuns) {
  TempDir dir;
  const std::string end = dir.path() + "/end";
  const std::string wait = "while [ ! -e " + end + " ]; do sleep 0.02; done";
  const struct {
    const char* name;
    std::string body;
    bool endsAtOnce;
  } programs[] = {
      {"keeps-running", "echo $$ > " + dir.path() + "/pid\n" + wait + "\n", false},
      {"forks", "sh -c 'echo $$ > " + dir.path() + "/pid; " + wait + "' &\n", true},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    std::filesystem::remove(end);
    std::filesystem::remove(dir.path() + "/pid");
    const std::string script = dir.path() + "/" + p.name;
    std::ofstream(script) << "#!/bin/sh\n" << p.body;
    ::chmod(script.c_str(), 0755);

    DetachedProgramStarter starter;
    const std::unique_ptr<StartedProgram> started = starter.Start(script);
    ASSERT_NE(started, nullptr);
    // The process that writes its id is the one left running: the program, or its child.
    ASSERT_TRUE(WaitUntil([&] { return !ReadAll(dir.path() + "/pid").empty(); }));
    const pid_t left = static_cast<pid_t>(std::stol(ReadAll(dir.path() + "/pid")));
    if (p.endsAtOnce) {
      EXPECT_TRUE(WaitUntil([&] { return !started->Running(); }));
      EXPECT_TRUE(Alive(left)) << "its child runs on";
    } else {
      // Still running a while later, and as long as it is.
      EXPECT_FALSE(WaitUntil([&] { return !started->Running(); }, 300ms));
      EXPECT_TRUE(Alive(left));
    }
    std::ofstream(end) << "";
    EXPECT_TRUE(WaitUntil([&] { return !Alive(left); }));
    EXPECT_FALSE(started->Running());
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "nothing is left for us to reap";
  }
}

}  // namespace
}  // namespace tarvik
