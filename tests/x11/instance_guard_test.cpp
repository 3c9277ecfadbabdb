// The single-instance guard on a real X server.
#include "platform/x11/instance_guard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {
namespace {

// Two names of one display are one guard; the second instance finds the first one's main window
// by its mark, and takes the guard over once the first has ended (its connection closed, as when
// its process dies); a third start then finds the second. A later start's request to restore the
// main window reaches the holder alone.
TEST(InstanceGuard, OneHolderPerServerAndTheWaitingInstanceTakesOver) {
  XServer server;
  ASSERT_TRUE(server.ok());
  const std::string number = server.display().substr(server.display().find(':'));
  XClient x(server.display());
  const xcb_window_t firstMain = x.Create(WindowSpec{});
  const xcb_window_t secondMain = x.Create(WindowSpec{});
  x.Sync();

  auto first = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Held());
  first->SetMainWindow(firstMain);

  auto second = X11InstanceGuard::Open(("unix" + number).c_str());
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->Held()) << "unix" << number << " is the display " << number;
  EXPECT_EQ(second->RunningMainWindow(), firstMain);
  second->SetMainWindow(secondMain);
  int takenOver = 0;
  second->SetTakenOverHandler([&] { ++takenOver; });
  int firstRestores = 0, secondRestores = 0;
  first->SetRestoreRequestedHandler([&] { ++firstRestores; });
  second->SetRestoreRequestedHandler([&] { ++secondRestores; });
  EXPECT_FALSE(first->AskRunningInstanceToRestore()) << "the holder is the running instance itself";
  EXPECT_TRUE(second->AskRunningInstanceToRestore());
  EXPECT_TRUE(WaitUntil([&] {
    first->ReadEvents();
    return firstRestores == 1;
  }));
  second->ReadEvents();
  EXPECT_EQ(secondRestores, 0);

  first.reset();
  EXPECT_TRUE(WaitUntil([&] {
    second->ReadEvents();
    return second->Held();
  }));
  EXPECT_EQ(takenOver, 1);

  auto third = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->Held());
  EXPECT_EQ(third->RunningMainWindow(), secondMain);
  EXPECT_TRUE(third->AskRunningInstanceToRestore());
  EXPECT_TRUE(WaitUntil([&] {
    second->ReadEvents();
    return secondRestores == 1;
  }));
  EXPECT_EQ(X11InstanceGuard::Open(":99999"), nullptr);
}

// Of many instances started at once, exactly one holds the guard.
TEST(InstanceGuard, InstancesStartedTogetherGiveOneHolder) {
  XServer server;
  ASSERT_TRUE(server.ok());
  std::vector<std::unique_ptr<X11InstanceGuard>> guards(8);
  std::vector<std::thread> starts;
  for (auto& guard : guards) {
    starts.emplace_back([&guard, &server] { guard = X11InstanceGuard::Open(server.display().c_str()); });
  }
  for (auto& t : starts) t.join();
  int holders = 0;
  for (const auto& guard : guards) {
    ASSERT_TRUE(guard);
    holders += guard->Held() ? 1 : 0;
  }
  EXPECT_EQ(holders, 1);
}

// Another client destroying the main window is reported with its X id; a window that is merely
// moved or unmapped is not.
TEST(InstanceGuard, MainWindowDestroyedByAnotherClientIsReported) {
  XServer server;
  ASSERT_TRUE(server.ok());
  XClient x(server.display());
  const xcb_window_t main = x.Create(WindowSpec{});
  x.Map(main);
  x.Sync();
  auto guard = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(guard);
  std::vector<std::uint32_t> destroyed;
  guard->SetMainWindowDestroyedHandler([&](std::uint32_t xid) { destroyed.push_back(xid); });
  guard->SetMainWindow(main);

  x.Withdraw(main);
  x.Sync();
  guard->ReadEvents();
  EXPECT_TRUE(destroyed.empty());
  x.Destroy(main);
  x.Sync();
  EXPECT_TRUE(WaitUntil([&] {
    guard->ReadEvents();
    return !destroyed.empty();
  }));
  EXPECT_EQ(destroyed, (std::vector<std::uint32_t>{main}));
}

// A client of another program planted as the guard's holder on `display`, its mark naming
// `mark`; its own window's X id once it holds the guard.
struct Squatter {
  Squatter(const std::string& display, std::uint32_t mark, bool takeBack = false) {
    std::vector<std::string> argv{TARVIK_GUARD_SQUATTER, std::to_string(mark)};
    if (takeBack) argv.push_back("--take-back");
    process = ChildProcess(argv, {{"DISPLAY", display}}, {}, dir.path() + "/out");
    WaitUntil([&] { return (window = Window()) != 0 || !process.Running(); }, std::chrono::milliseconds(10000));
  }
  std::string Output() const {
    std::ifstream in(dir.path() + "/out");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::uint32_t Window() const {
    const std::string out = Output();
    const auto at = out.find("holding ");
    return at == std::string::npos || out.find('\n', at) == std::string::npos
               ? 0
               : static_cast<std::uint32_t>(std::stoul(out.substr(at + 8), nullptr, 16));
  }
  int TookBack() const {
    int n = 0;
    std::istringstream in(Output());
    for (std::string line; std::getline(in, line);) n += line == "took back" ? 1 : 0;
    return n;
  }
  TempDir dir;
  ChildProcess process;
  std::uint32_t window = 0;
};

// A holder that is not the program (another executable, which any client can be) is not an
// instance: its mark names no window to a start, which takes the guard from it and says from
// whom; a start after that one finds the program's instance and its mark again. A mark of the
// program that names a window of another process names none either.
TEST(InstanceGuard, AHolderThatIsNotTheProgramIsNotFollowed) {
  XServer server;
  ASSERT_TRUE(server.ok());
  XClient x(server.display());
  const xcb_window_t otherProgramsWindow = x.Create(WindowSpec{});
  x.Sync();
  Squatter squatter(server.display(), otherProgramsWindow);
  ASSERT_NE(squatter.window, 0u) << squatter.Output();

  auto first = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Held());
  EXPECT_EQ(first->TakenFrom(), "process " + std::to_string(squatter.process.pid()) + " (" TARVIK_GUARD_SQUATTER ")");
  EXPECT_NE(first->RunningMainWindow(), otherProgramsWindow);

  const xcb_window_t main = x.Create(WindowSpec{});
  x.Sync();
  first->SetMainWindow(main);
  auto second = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->Held());
  EXPECT_EQ(second->TakenFrom(), "");
  EXPECT_EQ(second->RunningMainWindow(), main);
  // The program's mark naming the squatter's window (a window of another process).
  first->SetMainWindow(squatter.window);
  EXPECT_EQ(second->RunningMainWindow(), 0u);
}

// A holder that takes the guard back each time it loses it gets it back a few times, and then
// keeps it: the two do not trade it for ever. Its mark is never followed meanwhile.
TEST(InstanceGuard, AHolderThatTakesTheGuardBackIsLeftWithItAfterAFewTimes) {
  XServer server;
  ASSERT_TRUE(server.ok());
  XClient x(server.display());
  const xcb_window_t otherProgramsWindow = x.Create(WindowSpec{});
  x.Sync();
  Squatter squatter(server.display(), otherProgramsWindow, true);
  ASSERT_NE(squatter.window, 0u) << squatter.Output();
  auto guard = X11InstanceGuard::Open(server.display().c_str());
  ASSERT_TRUE(guard);
  std::vector<std::string> told;
  guard->SetTakenFromImpostorHandler([&](const std::string& holder) { told.push_back(holder); });
  int tookBack = -1;
  auto since = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] {
    guard->ReadEvents();
    if (squatter.TookBack() != tookBack) {
      tookBack = squatter.TookBack();
      since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1000);
  }));
  EXPECT_GE(tookBack, 1);
  EXPECT_LE(tookBack, 5);
  EXPECT_FALSE(guard->Held());
  EXPECT_EQ(told.size(), static_cast<std::size_t>(tookBack - 1));
  EXPECT_EQ(guard->RunningMainWindow(), 0u);
  EXPECT_FALSE(guard->AskRunningInstanceToRestore());
}

}  // namespace
}  // namespace tarvik::testing
