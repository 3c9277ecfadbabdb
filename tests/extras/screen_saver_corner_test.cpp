#include "extras/screen_saver_corner.h"

#include <gtest/gtest.h>

#include "extras_fakes.h"
#include "fakes/fake_window_system.h"
#include "platform/posix/detached_program_starter.h"
#include "platform/posix/posix_files.h"
#include "settings/temp_dir.h"
#include "support/wait.h"

namespace tarvik {
namespace {

using namespace tarvik::testing;

constexpr std::int32_t kLastRow = 767;  // a screen 768 pixels high

class ScreenSaverCornerTest : public ::testing::Test {
 protected:
  ScreenSaverCornerTest() {
    SaverIs("/usr/bin/saver");
    ws.cursor = Point{0, kLastRow};
  }
  // The file and section names are found in any letter case.
  void SystemIni(const std::string& content) { dir.Write("system.ini", content); }
  void SaverIs(const std::string& value) { SystemIni("[Boot]\r\nSCRNSAVE.EXE=" + value + "\r\n"); }

  TempDir dir;
  PosixFiles files;
  FakeWindowSystem ws;
  RecordingStarter starter;
  ScreenSaverCorner corner{ws, files, starter, dir.Path(), [] { return kLastRow; }};
};

TEST_F(ScreenSaverCornerTest, OnlyTheBottomLeftPixelStartsTheSaver) {
  struct Case {
    std::optional<Point> cursor;  // nullopt: the window system does not say where the pointer is
    bool starts;
  };
  const Case cases[] = {
      {Point{0, kLastRow}, true},  {Point{1, kLastRow}, false}, {Point{0, kLastRow - 1}, false},
      {Point{0, kLastRow + 1}, false}, {Point{-1, kLastRow}, false}, {Point{0, 0}, false}, {std::nullopt, false},
  };
  for (const Case& c : cases) {
    starter.started.clear();
    ws.cursor = c.cursor;
    corner.Step();
    EXPECT_EQ(starter.started.size(), c.starts ? 1u : 0u) << (c.cursor ? c.cursor->x : -99) << "," << (c.cursor ? c.cursor->y : -99);
  }
  ws.cursor = Point{0, kLastRow};
  corner.Step();
  EXPECT_EQ(starter.started, std::vector<std::string>{"/usr/bin/saver /S"});
}

TEST_F(ScreenSaverCornerTest, NoSaverNamedNothingStarts) {
  for (const char* ini : {"", "[boot]\r\n", "[boot]\r\nSCRNSAVE.EXE=\r\n", "[boot]\r\nSCRNSAVE.EXE=   \r\n",
                          "[boot]\r\nSCRNSAVE.EXE=(なし)\r\n", "[boot]\r\nSCRNSAVE.EXE=なし\r\n",
                          "[other]\r\nSCRNSAVE.EXE=/usr/bin/saver\r\n"}) {
    SystemIni(ini);
    corner.Step();
    EXPECT_TRUE(starter.started.empty()) << ini;
  }
  std::filesystem::remove(dir.Path() + "system.ini");
  corner.Step();  // no SYSTEM.INI at all
  EXPECT_TRUE(starter.started.empty());
}

// Each case is a run of watch cycles, one letter each: "C" the cursor in the corner, "o" away
// from it, "S" in the corner with a screen saver running; "E" the started program ends before
// a cycle with the cursor in the corner, "e" before one with the cursor away. `starts` counts
// the starts after each cycle.
TEST_F(ScreenSaverCornerTest, AStartHoldsTheNextBackUntilTheProgramEndedAndTheCursorLeftOrASaverEnded) {
  using Program = RecordingStarter::Program;
  struct Case {
    const char* name;
    Program program;
    const char* cycles;
    const char* starts;
  };
  const Case cases[] = {
      {"a locker that runs, the cursor resting", Program::RunsUntilEnded, "CCCCCC", "111111"},
      {"a locker that forks, the cursor resting", Program::ForksAndExits, "CCCCCC", "111111"},
      {"the forking one, the cursor away and back", Program::ForksAndExits, "CoCCoC", "112223"},
      {"a running locker, the cursor away and back", Program::RunsUntilEnded, "CoCoC", "11111"},
      {"unlocked with the cursor in the corner", Program::RunsUntilEnded, "CCECoC", "111112"},
      {"unlocked with the cursor away", Program::RunsUntilEnded, "CCeC", "1112"},
      {"a saver that ended, its program ended too", Program::ForksAndExits, "CSSCC", "11122"},
      {"a saver that ended, its program running", Program::RunsUntilEnded, "CSCCEC", "111122"},
      {"a saver seen once the cursor left", Program::ForksAndExits, "CoSC", "1112"},
      {"nothing could be started", Program::CannotStart, "CCoC", "1223"},
  };
  for (const Case& c : cases) {
    RecordingStarter fresh;
    fresh.program = c.program;
    ScreenSaverCorner step{ws, files, fresh, dir.Path(), [] { return kLastRow; }};
    std::string starts;
    for (const char* cycle = c.cycles; *cycle != '\0'; ++cycle) {
      if (*cycle == 'E' || *cycle == 'e') fresh.EndProgram();
      ws.cursor = *cycle == 'o' || *cycle == 'e' ? Point{300, 300} : Point{0, kLastRow};
      ws.screenSaverRunning = *cycle == 'S';
      step.Step();
      starts += std::to_string(fresh.started.size());
    }
    EXPECT_EQ(starts, c.starts) << c.name;
  }
  // Away from the corner nothing starts, whether a saver runs or not.
  ws.cursor = Point{5, 5};
  for (const bool running : {true, false}) {
    ws.screenSaverRunning = running;
    corner.Step();
  }
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(ScreenSaverCornerTest, AValueWithQuotesAndBlanksIsStartedAsItsWords) {
  SaverIs("  \"/opt/my savers/saver\" -mode  \"a b\"  ");
  corner.Step();
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0], "\"/opt/my savers/saver\" -mode  \"a b\" /S");
  EXPECT_EQ(SplitCommandLine(starter.started[0]),
            (std::vector<std::string>{"/opt/my savers/saver", "-mode", "a b", "/S"}));
}

// With the cursor resting in the corner and a saver that cannot start, every cycle asks for the
// saver: SYSTEM.INI is read again only once it has changed.
TEST_F(ScreenSaverCornerTest, SystemIniIsReadAgainOnlyWhenItChanged) {
  starter.program = RecordingStarter::Program::CannotStart;
  for (int i = 0; i < 3; ++i) corner.Step();
  EXPECT_EQ(corner.SystemIni().Reads(), 1u);
  SaverIs("/usr/bin/another-saver");
  corner.Step();
  EXPECT_EQ(corner.SystemIni().Reads(), 2u);
  EXPECT_EQ(starter.started.back(), "/usr/bin/another-saver /S");
  EXPECT_EQ(starter.started.size(), 4u);
}

// The real starter, counting what it started.
class CountingStarter : public ProgramStarter {
 public:
  std::unique_ptr<StartedProgram> Start(const std::string& commandLine) override {
    auto started = real.Start(commandLine);
    starts += started ? 1 : 0;
    return started;
  }
  DetachedProgramStarter real;
  int starts = 0;
};

// Lockers as they are: one that runs until it is unlocked, one that forks the lock and exits at
// once. The started process notes its start and its end in its log; the lock, in that process or
// its child, runs until the end file appears and notes that in its own.
TEST_F(ScreenSaverCornerTest, RealLockersAreStartedOnceWhileTheCursorRestsInTheCorner) {
  const std::string lock =
      "echo locked >> \"$0.lock\"; while [ ! -e \"$0.end\" ]; do sleep 0.02; done; echo unlocked >> \"$0.lock\"";
  const struct {
    const char* name;
    std::string body;
  } lockers[] = {
      {"keeps-running", "echo start >> \"$0.log\"\n" + lock + "\necho ended >> \"$0.log\"\n"},
      {"forks", "echo start >> \"$0.log\"\n(" + lock + ") &\necho ended >> \"$0.log\"\n"},
  };
  for (const auto& locker : lockers) {
    SCOPED_TRACE(locker.name);
    const std::string name = locker.name;
    dir.Write(name, "#!/bin/sh\n" + locker.body);
    std::filesystem::permissions(dir.Path() + name, std::filesystem::perms::owner_all);
    SaverIs(dir.Path() + name);
    const auto logIs = [&](const std::string& log, const std::string& lockLog) {
      return testing::WaitUntil([&] { return dir.Read(name + ".log") == log && dir.Read(name + ".lock") == lockLog; });
    };
    CountingStarter real;
    ScreenSaverCorner realCorner{ws, files, real, dir.Path(), [] { return kLastRow; }};
    ws.cursor = {0, kLastRow};
    realCorner.Step();
    // Locked; the forking one's first process has ended, its lock runs on.
    ASSERT_TRUE(logIs(name == "forks" ? "start\nended\n" : "start\n", "locked\n"));
    for (int second = 0; second < 5; ++second) realCorner.Step();
    EXPECT_EQ(real.starts, 1);

    // Unlocked: the cursor has to leave the corner before the next start.
    dir.Write(name + ".end", "");
    ASSERT_TRUE(logIs("start\nended\n", "locked\nunlocked\n"));
    realCorner.Step();
    EXPECT_EQ(real.starts, 1);
    ws.cursor = {300, 300};
    realCorner.Step();
    ws.cursor = {0, kLastRow};
    realCorner.Step();
    EXPECT_EQ(real.starts, 2);
    EXPECT_TRUE(logIs("start\nended\nstart\nended\n", "locked\nunlocked\nlocked\nunlocked\n"));
  }
}

}  // namespace
}  // namespace tarvik
