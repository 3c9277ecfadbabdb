// The real program ended from outside: by the signals a session, a terminal or `kill` send, and
// by its X server going away. It ends at once, its files complete, and unsaved edits wait in the
// recovery file. Another client destroying the main window ends it the same way.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "program_fixture.h"

namespace tarvik::testing {
namespace {

class Ending : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    WriteFile("TARVIK_1.INI", "0640,0400,0100,0080:Kept\r\n");
    WriteFile("windows/WIN.INI", "[Other]\r\nkey=1\r\n[Tarvik]\r\nFile_No=1\r\nFontSet=09DejaVu Sans\r\n");
  }

  // Presses the main window's Add button ("追加"): the list has an unsaved entry then.
  void PressAdd(xcb_window_t main) {
    // The button's middle, from the bottom left of the client area (twips 540..1260, 4740..5055
    // of 5205 at 15 twips per pixel); the menu bar is above it.
    const int height = x->ClientSize(main).second;
    ChildProcess tool({"xdotool", "mousemove", "--window", std::to_string(main), "60", std::to_string(height - 21),
                       "click", "1"},
                      {{"DISPLAY", desktop.server.display()}}, {}, dir + "xdotool.log");
    ASSERT_TRUE(WaitUntil([&] { return !tool.Running(); }, 10000ms, 10ms));
  }

  // Minimises the main window through the window manager and waits for the caption of the
  // minimised state: the program has taken every event that came before (the press of a
  // button) by then, since it sees its events in the order they came.
  bool Settle(xcb_window_t main) {
    x->Iconify(main);
    return WaitUntil([&] { return x->FindClientByTitle("Tarvik32") == main; }, 10000ms, 10ms);
  }

  // Waits for the program's main window and gives its list an unsaved entry.
  void AddAnEntry() {
    x = std::make_unique<XClient>(desktop.server.display());
    const xcb_window_t main = WaitForTitle(*x, "Tarvik 32");
    ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
    PressAdd(main);
    ASSERT_TRUE(Settle(main)) << ReadFile("tarvik32.log");
  }

  std::unique_ptr<XClient> x;
};

TEST_F(Ending, EachEndingSignalRunsTheUnloadStepAndKeepsUnsavedEdits) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    std::filesystem::remove(dir + "TARVIK_1.INI.UNSAVED");
    ChildProcess program = Start();
    ASSERT_NO_FATAL_FAILURE(AddAnEntry());

    const auto sent = std::chrono::steady_clock::now();
    ::kill(program.pid(), number);
    ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, 10000ms, 5ms));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    std::printf("signal %d: ended after %lld ms\n", number, static_cast<long long>(took.count()));
    EXPECT_TRUE(WIFEXITED(program.status())) << "ended by a signal";
    EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0640,0400,0100,0080:Kept\r\n");
    EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0640,0400,0100,0080:Kept\r\n0000,0000,0000,0000:\r\n");
    EXPECT_NE(ReadFile("windows/WIN.INI").find("[Other]\r\nkey=1\r\n[Tarvik]\r\nFile_No=1\r\n"), std::string::npos);
    EXPECT_EQ(x->FindClientByTitle("Tarvik32"), 0u);
  }
}

TEST_F(Ending, ASignalEndsTheProgramWhileAMessageBoxWaitsForTheUser) {
  std::filesystem::remove(dir + "TARVIK_1.INI");
  ChildProcess program = Start();
  x = std::make_unique<XClient>(desktop.server.display());
  // The first-run message of a missing set file, shown before the main window.
  ASSERT_NE(WaitForTitle(*x, "TARVIK 初期メッセージ"), 0u) << ReadFile("tarvik32.log");
  ::kill(program.pid(), SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, 10000ms, 5ms));
  EXPECT_TRUE(WIFEXITED(program.status())) << "ended by a signal";
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "");
}

TEST_F(Ending, TheXServerGoingAwayEndsTheProgramAtOnceWithItsFilesComplete) {
  ChildProcess program = Start();
  ASSERT_NO_FATAL_FAILURE(AddAnEntry());
  x.reset();

  const auto killed = std::chrono::steady_clock::now();
  ::kill(desktop.server.pid(), SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, 10000ms, 5ms));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  std::printf("X server killed: the program ended after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_LT(took.count(), 3000);
  EXPECT_TRUE(WIFEXITED(program.status())) << "ended by a signal";
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0640,0400,0100,0080:Kept\r\n");
  EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0640,0400,0100,0080:Kept\r\n0000,0000,0000,0000:\r\n");
  EXPECT_NE(ReadFile("windows/WIN.INI").find("[Other]\r\nkey=1\r\n[Tarvik]\r\nFile_No=1\r\n"), std::string::npos);
}


// Another client destroys the main window: the program cannot be reached any more, so it ends
// as when the display is lost, its unsaved edits in the recovery file, and a next start runs as
// the only instance.
TEST_F(Ending, MainWindowDestroyedByAnotherClientEndsTheProgramKeepingUnsavedEdits) {
  ChildProcess program = Start();
  ASSERT_NO_FATAL_FAILURE(AddAnEntry());
  const xcb_window_t main = x->FindClientByTitle("Tarvik32");
  ASSERT_NE(main, 0u);
  x->Destroy(main);
  x->Sync();
  ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, 10000ms, 5ms)) << ReadFile("tarvik32.log");
  EXPECT_TRUE(WIFEXITED(program.status())) << "ended by a signal";
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0640,0400,0100,0080:Kept\r\n");
  EXPECT_EQ(ReadFile("TARVIK_1.INI.UNSAVED"), "0640,0400,0100,0080:Kept\r\n0000,0000,0000,0000:\r\n");

  std::filesystem::remove(dir + "TARVIK_1.INI.UNSAVED");
  ChildProcess next = Start({}, "next.log");
  EXPECT_NE(WaitForTitle(*x, "Tarvik 32"), 0u) << ReadFile("next.log");
}

}  // namespace
}  // namespace tarvik::testing
