// The layer's connection: the X server going away while the program runs, and the notices the
// toolkit's own connection reads for it.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "platform/x11/x11_window_system.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {
namespace {

TEST(X11Connection, LostServerIsReportedOnceAndEveryQueryReadsEmpty) {
  XServer server;
  ASSERT_TRUE(server.ok());
  WindowHandle w = 0;
  {
    XClient client(server.display());
    w = client.Create(WindowSpec{});
    client.Sync();
  }
  EXPECT_EQ(X11WindowSystem::Open(":99999"), nullptr) << "no server, no window system";
  auto ws = X11WindowSystem::Open(server.display().c_str());
  ASSERT_TRUE(ws);
  int calls = 0;
  ws->SetConnectionLostHandler([&] { ++calls; });
  ws->BeginTick();
  EXPECT_FALSE(ws->ConnectionLost());
  EXPECT_GE(ws->ConnectionFd(), 0);

  server.Stop();
  ws->BeginTick();
  EXPECT_TRUE(ws->ConnectionLost());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ws->GetForegroundWindow(), 0u);
  EXPECT_FALSE(ws->IsWindow(w));
  EXPECT_EQ(ws->GetWindowText(w), Text());
  EXPECT_EQ(ws->GetWindowRect(w), Rect{});
  EXPECT_EQ(ws->FindWindow(std::nullopt, std::nullopt), 0u);
  EXPECT_EQ(ws->GetCursorPos(), Point{});
  EXPECT_FALSE(ws->IsScreenSaverRunning());
  ws->SetWindowPos(w, 0, 0, 10, 10);
  ws->SetWindowText(w, U"x");
  ws->BeginTick();
  EXPECT_EQ(calls, 1) << "the loss is reported once";
}

// The toolkit reads a change of the root's active window on its own connection, maybe before the
// layer's connection has it: the layer then asks the server, and sees through every other event.
TEST(X11Connection, TheToolkitsNoticeOfTheActiveWindowIsReadBeforeTheLayersOwn) {
  XServer server;
  ASSERT_TRUE(server.ok());
  XClient client(server.display());
  const xcb_window_t a = client.Create(WindowSpec{});
  const xcb_window_t b = client.Create(WindowSpec{});
  const xcb_window_t root = client.root();
  const auto activate = [&](xcb_window_t w) {
    client.SetCardinals(root, "_NET_ACTIVE_WINDOW", "WINDOW", {w});
    client.Sync();
  };
  activate(a);
  auto ws = X11WindowSystem::Open(server.display().c_str());
  ASSERT_TRUE(ws);
  ws->SetEventLoopWatchesConnection(true);
  ASSERT_EQ(ws->XidOf(ws->GetForegroundWindow()), a);

  activate(b);
  ASSERT_EQ(ws->XidOf(ws->GetForegroundWindow()), a) << "the layer has not read its connection yet";
  xcb_property_notify_event_t notice{};
  notice.response_type = XCB_PROPERTY_NOTIFY;
  notice.window = root;
  notice.atom = client.Atom("_NET_ACTIVE_WINDOW");
  xcb_property_notify_event_t otherAtom = notice;
  otherAtom.atom = client.Atom("_NET_CLIENT_LIST");
  xcb_property_notify_event_t otherWindow = notice;
  otherWindow.window = a;
  xcb_generic_event_t otherType{};
  otherType.response_type = XCB_CONFIGURE_NOTIFY;
  for (const void* unrelated : {static_cast<const void*>(&otherAtom), static_cast<const void*>(&otherWindow),
                                static_cast<const void*>(&otherType)})
    EXPECT_FALSE(ws->TakeForegroundNotice(unrelated));
  EXPECT_EQ(ws->XidOf(ws->GetForegroundWindow()), a);
  EXPECT_TRUE(ws->TakeForegroundNotice(&notice));
  EXPECT_EQ(ws->XidOf(ws->GetForegroundWindow()), b);
}

}  // namespace
}  // namespace tarvik::testing
