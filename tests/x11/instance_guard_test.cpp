// The single-instance guard on a real X server.
#include "platform/x11/instance_guard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

}  // namespace
}  // namespace tarvik::testing
