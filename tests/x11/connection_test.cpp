// The X server going away while the program runs.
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

}  // namespace
}  // namespace tarvik::testing
