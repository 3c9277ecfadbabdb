// The layer's connection: the X server going away while the program runs, and the notices the
// toolkit's own connection reads for it.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11_window_system.h"
#include "support/wait.h"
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
  EXPECT_EQ(ws->GetCursorPos(), std::nullopt);
  EXPECT_FALSE(ws->IsScreenSaverRunning());
  ws->SetWindowPos(w, 0, 0, 10, 10);
  ws->SetWindowText(w, U"x");
  ws->BeginTick();
  EXPECT_EQ(calls, 1) << "the loss is reported once";
}

// The toolkit's notices of the root's active window, read on a connection of its own.
class ToolkitConnection {
 public:
  explicit ToolkitConnection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    RoundTrip();
  }
  ~ToolkitConnection() { xcb_disconnect(c_); }
  ToolkitConnection(const ToolkitConnection&) = delete;
  ToolkitConnection& operator=(const ToolkitConnection&) = delete;

  // The property notices of the root that came before the server answered a question.
  std::vector<xcb_property_notify_event_t> Notices() {
    RoundTrip();
    std::vector<xcb_property_notify_event_t> notices;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
        notices.push_back(*reinterpret_cast<xcb_property_notify_event_t*>(event));
      std::free(event);
    }
    return notices;
  }

 private:
  void RoundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

// The toolkit reads a change of the root's active window on its own connection, before or after
// the layer's connection has it: the layer asks the server once for each change, whichever tells
// first, and sees through every other event.
TEST(X11Connection, EachChangeOfTheActiveWindowIsAskedForOnceWhicheverConnectionTellsFirst) {
  XServer server;
  ASSERT_TRUE(server.ok());
  XClient client(server.display());
  ToolkitConnection toolkit(server.display());
  const xcb_window_t a = client.Create(WindowSpec{});
  const xcb_window_t b = client.Create(WindowSpec{});
  const xcb_window_t c = client.Create(WindowSpec{});
  const xcb_window_t root = client.root();
  const xcb_atom_t active = client.Atom("_NET_ACTIVE_WINDOW");
  const auto activate = [&](xcb_window_t w) {
    client.SetCardinals(root, "_NET_ACTIVE_WINDOW", "WINDOW", {w});
    client.Sync();
  };
  activate(a);
  auto ws = X11WindowSystem::Open(server.display().c_str());
  ASSERT_TRUE(ws);
  ws->SetEventLoopWatchesConnection(true);
  ASSERT_EQ(ws->XidOf(ws->GetForegroundWindow()), a);
  toolkit.Notices();

  // The toolkit first: its notice is taken, the layer's own later one asks nothing.
  activate(b);
  ASSERT_EQ(ws->XidOf(ws->GetForegroundWindow()), a) << "the layer has not read its connection yet";
  const auto notices = toolkit.Notices();
  ASSERT_EQ(notices.size(), 1u);
  xcb_property_notify_event_t otherAtom = notices[0];
  otherAtom.atom = client.Atom("_NET_CLIENT_LIST");
  xcb_property_notify_event_t otherWindow = notices[0];
  otherWindow.window = a;
  xcb_generic_event_t otherType{};
  otherType.response_type = XCB_CONFIGURE_NOTIFY;
  for (const void* unrelated : {static_cast<const void*>(&otherAtom), static_cast<const void*>(&otherWindow),
                                static_cast<const void*>(&otherType)})
    EXPECT_FALSE(ws->TakeForegroundNotice(unrelated));
  EXPECT_EQ(ws->XidOf(ws->GetForegroundWindow()), a);
  EXPECT_TRUE(ws->TakeForegroundNotice(&notices[0]));
  EXPECT_EQ(ws->XidOf(ws->GetForegroundWindow()), b);
  const std::uint64_t asked = ws->RoundTrips();
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::uint64_t before = ws->EventsHandled();
        ws->ReadEvents();
        return ws->EventsHandled() > before;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(ws->XidOf(ws->GetForegroundWindow()), b);
  EXPECT_EQ(ws->RoundTrips(), asked) << "the layer's own notice of the same change asked again";

  // The layer first, two changes in a row (most often within one millisecond): the toolkit's
  // notices of them come too late to tell anything.
  activate(a);
  activate(c);
  ASSERT_TRUE(WaitUntil(
      [&] {
        ws->ReadEvents();
        return ws->XidOf(ws->GetForegroundWindow()) == c;
      },
      std::chrono::seconds(5)));
  const auto late = toolkit.Notices();
  ASSERT_EQ(late.size(), 2u);
  for (const auto& notice : late) {
    EXPECT_EQ(notice.atom, active);
    EXPECT_FALSE(ws->TakeForegroundNotice(&notice)) << "a change the layer had read";
  }
}

}  // namespace
}  // namespace tarvik::testing
