#include "extras/screen_saver_corner.h"

#include <gtest/gtest.h>

#include "extras_fakes.h"
#include "fakes/fake_window_system.h"
#include "platform/posix/detached_program_starter.h"
#include "platform/posix/posix_files.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

using namespace tarvik::testing;

constexpr std::int32_t kLastRow = 767;  // a screen 768 pixels high

class ScreenSaverCornerTest : public ::testing::Test {
 protected:
  ScreenSaverCornerTest() {
    SaverIs("/usr/bin/saver");
    ws.cursor = {0, kLastRow};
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
    Point cursor;
    bool starts;
  };
  const Case cases[] = {
      {{0, kLastRow}, true}, {{1, kLastRow}, false}, {{0, kLastRow - 1}, false},
      {{0, kLastRow + 1}, false}, {{-1, kLastRow}, false}, {{0, 0}, false},
  };
  for (const Case& c : cases) {
    starter.started.clear();
    ws.cursor = c.cursor;
    corner.Step();
    EXPECT_EQ(starter.started.size(), c.starts ? 1u : 0u) << c.cursor.x << "," << c.cursor.y;
  }
  ws.cursor = {0, kLastRow};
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

TEST_F(ScreenSaverCornerTest, ARunningSaverHoldsFurtherStartsBackUntilItEnds) {
  corner.Step();
  ws.screenSaverRunning = true;
  corner.Step();
  corner.Step();
  ws.screenSaverRunning = false;  // ended by a key press, the cursor still in the corner
  corner.Step();
  EXPECT_EQ(starter.started.size(), 2u);
  // The cursor is asked for first, the running saver second, whatever they say.
  ws.calls.clear();
  ws.cursor = {5, 5};
  corner.Step();
  EXPECT_EQ(ws.calls, (std::vector<std::string>{"GetCursorPos", "IsScreenSaverRunning"}));
}

TEST_F(ScreenSaverCornerTest, AValueWithQuotesAndBlanksIsStartedAsItsWords) {
  SaverIs("  \"/opt/my savers/saver\" -mode  \"a b\"  ");
  corner.Step();
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0], "\"/opt/my savers/saver\" -mode  \"a b\" /S");
  EXPECT_EQ(SplitCommandLine(starter.started[0]),
            (std::vector<std::string>{"/opt/my savers/saver", "-mode", "a b", "/S"}));
}

// With the cursor resting in the corner every cycle asks for the saver: SYSTEM.INI is read again
// only once it has changed.
TEST_F(ScreenSaverCornerTest, SystemIniIsReadAgainOnlyWhenItChanged) {
  for (int i = 0; i < 3; ++i) corner.Step();
  EXPECT_EQ(corner.SystemIni().Reads(), 1u);
  SaverIs("/usr/bin/another-saver");
  corner.Step();
  EXPECT_EQ(corner.SystemIni().Reads(), 2u);
  EXPECT_EQ(starter.started.back(), "/usr/bin/another-saver /S");
  EXPECT_EQ(starter.started.size(), 4u);
}

}  // namespace
}  // namespace tarvik
