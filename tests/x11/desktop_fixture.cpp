/*
 * Runs the X11 tests on shared desktops, kept in one map keyed by window manager name. SetUp
 * fetches the desktop, records the clients already listed, then opens the test's own connections.
 * TearDown works out which windows the test left, drops those connections and waits for the list
 * to lose them. The map is emptied by a global test environment that main registers before running
 * the tests.
 */
#include "x11/desktop_fixture.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "support/wait.h"

namespace tarvik::testing {
namespace {

std::map<std::string, std::unique_ptr<Desktop>>& Desktops() {
  static std::map<std::string, std::unique_ptr<Desktop>> desktops;
  return desktops;
}

bool Contains(const std::vector<xcb_window_t>& list, xcb_window_t w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

// Windows with their titles and processes, for messages.
std::string Describe(XClient& client, const std::vector<xcb_window_t>& windows) {
  std::string out = "[";
  for (xcb_window_t w : windows) {
    const auto pid = client.ProcessOf(w);
    out += (out.size() > 1 ? ", " : "") + std::to_string(w) + " \"" + client.WmNameUtf8(w).value_or("") + "\" pid " +
           (pid ? std::to_string(*pid) : "?");
  }
  return out + "]";
}

}  // namespace

class DesktopsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { Desktops().clear(); }
};

Desktop& DesktopFor(const std::string& windowManager) {
  // A desktop that failed to start keeps its slot, so later tests of that window manager fail on
  // the same error instead of starting it again.
  auto& slot = Desktops()[windowManager];
  if (!slot) slot = std::make_unique<Desktop>(windowManager);
  return *slot;
}

std::string WindowManagerName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

void DesktopTest::SetUp() {
  desktop_ = &DesktopFor(wm());
  ASSERT_TRUE(desktop_->ok()) << desktop_->error();
  {
    XClient observer(display());
    ASSERT_TRUE(observer.ok());
    ASSERT_TRUE(desktop_->manager->Settle(observer)) << wm() << " did not settle";
    initialClients_ = observer.ClientList();
  }
  client = std::make_unique<XClient>(display());
  ASSERT_TRUE(client->ok());
  ws = X11WindowSystem::Open(display().c_str());
  ASSERT_TRUE(ws);
}

void DesktopTest::TearDown() {
  // The test's windows: listed now and not at the start, except those of the window manager's
  // own helpers. Windows the test closed are among them while the window manager still lists them.
  std::vector<xcb_window_t> own;
  // GoogleTest calls TearDown even after a fatal failure in SetUp, so each of these may still be
  // null or not ok.
  if (client && client->ok() && desktop_ && desktop_->ok()) {
    for (xcb_window_t w : client->ClientList()) {
      if (Contains(initialClients_, w)) continue;
      const auto pid = client->ProcessOf(w);
      // Such a window does not close with the test's connection; waiting for it could use up the
      // whole timeout.
      if (pid && desktop_->manager->Owns(*pid)) {
        std::fprintf(stderr, "note: %s opened a window of its own: %s\n", wm().c_str(), Describe(*client, {w}).c_str());
        continue;
      }
      own.push_back(w);
    }
  }
  // The list above must be complete by now: it is read through the client that goes away here.
  ws.reset();
  client.reset();
  if (!desktop_ || !desktop_->ok()) return;
  XClient observer(display());
  std::vector<xcb_window_t> listed;
  // With no windows of its own, the test passes at the first look, as none_of is true for an empty
  // list.
  const bool gone = WaitUntil(
      [&] {
        listed = observer.ClientList();
        return std::none_of(own.begin(), own.end(), [&](xcb_window_t w) { return Contains(listed, w); });
      },
      // A window manager on a loaded machine may take a while over hundreds of closed windows.
      std::chrono::seconds(30));
  EXPECT_TRUE(gone) << "windows left behind; listed at the start: " << Describe(observer, initialClients_)
                    << "; the test's: " << Describe(observer, own) << "; listed now: " << Describe(observer, listed);
}

xcb_window_t DesktopTest::Managed(WindowSpec spec) {
  const xcb_window_t w = client->Create(spec);
  // A failed expectation does not stop the test, so the id is returned even for an unmanaged
  // window.
  EXPECT_TRUE(client->WaitManaged(w)) << "window not managed by " << wm();
  return w;
}

}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::DesktopsEnvironment);
  return RUN_ALL_TESTS();
}
