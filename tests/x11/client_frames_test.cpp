// Windows that draw their own title bar and shadow, on desktops with a compositor: what the user
// sees of them is placed and read to the pixel, not their X window with its invisible margin.
#include <algorithm>
#include <cstdio>

#include "support/child_process.h"
#include "support/rects.h"
#include "x11/desktop_fixture.h"

namespace tarvik::testing {
namespace {

const std::vector<std::uint32_t> kShadow = {26, 26, 23, 29};  // left, right, top, bottom

// gtk3-icon-browser, a program with a header bar, with a home of its own and no session bus (so
// that it leaves nothing running behind it); its window once it is managed.
class IconBrowser {
 public:
  explicit IconBrowser(const std::string& display) {
    const std::string home = home_.path();
    process_ = ChildProcess({"gtk3-icon-browser"},
                            {{"DISPLAY", display},
                             {"GDK_BACKEND", "x11"},
                             {"HOME", home},
                             {"XDG_CONFIG_HOME", home + "/.config"},
                             {"XDG_CACHE_HOME", home + "/.cache"},
                             {"XDG_DATA_HOME", home + "/.local/share"},
                             {"XDG_RUNTIME_DIR", home},
                             {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                             {"NO_AT_BRIDGE", "1"}},
                            {}, home + "/output.log");
    if (process_.pid() == 0) return;
    XClient client(display);
    if (!client.ok()) return;
    WaitUntil([&] { return (window_ = client.FindClientByTitle("Icon Browser")) != 0; }, std::chrono::seconds(30),
              std::chrono::milliseconds(20));
    if (window_ && !client.WaitManaged(window_, std::chrono::seconds(10))) window_ = 0;
  }
  bool ok() const { return window_ != 0; }
  xcb_window_t window() const { return window_; }

 private:
  TempDir home_;
  ChildProcess process_;
  xcb_window_t window_ = 0;
};

class ClientFrames : public DesktopTest {
 protected:
  // What the user sees of `w`, read apart from the layer: the window manager's frame, or for a
  // window without one, the X window less the margin it announces.
  Rect Seen(xcb_window_t w) {
    const auto decorations = client->Cardinals(w, "_NET_FRAME_EXTENTS");
    const auto m = client->Cardinals(w, "_GTK_FRAME_EXTENTS");
    const bool framed = std::any_of(decorations.begin(), decorations.end(), [](std::uint32_t v) { return v != 0; });
    if (framed || m.size() < 4) return client->FrameRect(w);
    const Rect r = client->WindowRect(w);
    return {r.left + static_cast<int>(m[0]), r.top + static_cast<int>(m[2]), r.right - static_cast<int>(m[1]),
            r.bottom - static_cast<int>(m[3])};
  }
  bool Unframed(xcb_window_t w) { return client->Cardinals(w, "_NET_FRAME_EXTENTS") == std::vector<std::uint32_t>(4, 0); }
  // Moves `w` and waits until what the user sees, and what the layer reads, is `want`.
  bool MovedTo(xcb_window_t w, const Rect& want) {
    ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
    return Eventually([&] { return Seen(w) == want && ws->GetWindowRect(w) == want; });
  }
  std::string Report(xcb_window_t w) {
    return wm() + ": seen " + Show(Seen(w)) + ", X window " + Show(client->WindowRect(w)) + ", layer " +
           Show(ws->GetWindowRect(w));
  }
  xcb_window_t OwnShadowWindow() {
    WindowSpec spec;
    spec.title = "own title bar and shadow";
    spec.ownShadow = kShadow;
    const xcb_window_t w = Managed(spec);
    EXPECT_TRUE(WaitUntil([&] { return Unframed(w); })) << wm() << " framed a window that asked for no decorations";
    ws->BeginTick();
    return w;
  }
};

TEST_P(ClientFrames, OwnShadowWindowIsPlacedAndReadByWhatTheUserSees) {
  const xcb_window_t w = OwnShadowWindow();
  const Rect whole = client->WindowRect(w);
  EXPECT_EQ(ws->GetWindowRect(w), (Rect{whole.left + 26, whole.top + 23, whole.right - 26, whole.bottom - 29}));
  for (const Rect& want : {Rect{100, 50, 740, 530}, Rect{0, 0, 400, 300}, Rect{333, 222, 777, 555}}) {
    EXPECT_TRUE(MovedTo(w, want)) << "asked " << Show(want) << "; " << Report(w);
    EXPECT_EQ(client->WindowRect(w), (Rect{want.left - 26, want.top - 23, want.right + 26, want.bottom + 29}));
  }
}

TEST_P(ClientFrames, MarginsThatChangeAreFollowed) {
  const xcb_window_t w = OwnShadowWindow();
  // Shadows dropped (as when the program is maximised, or the compositor stops): the whole window is seen.
  client->SetCardinals(w, "_GTK_FRAME_EXTENTS", "CARDINAL", {0, 0, 0, 0});
  EXPECT_TRUE(Eventually([&] { return ws->GetWindowRect(w) == client->WindowRect(w); })) << Report(w);
  const Rect plain{50, 60, 450, 360};
  EXPECT_TRUE(MovedTo(w, plain)) << Report(w);
  // Shadows back right after a move: the move is made again with the new margin.
  const Rect want{120, 130, 620, 530};
  ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
  client->SetCardinals(w, "_GTK_FRAME_EXTENTS", "CARDINAL", kShadow);
  EXPECT_TRUE(Eventually([&] {
    return client->Cardinals(w, "_GTK_FRAME_EXTENTS") == kShadow && Seen(w) == want && ws->GetWindowRect(w) == want;
  })) << Report(w);
}

TEST_P(ClientFrames, HeaderBarProgramIsPlacedByWhatTheUserSees) {
  IconBrowser browser(display());
  ASSERT_TRUE(browser.ok()) << "gtk3-icon-browser did not come up on " << wm();
  const xcb_window_t w = browser.window();
  if (wm() == "xfwm4_compositor") {
    // It draws its shadow where the window manager knows the margin and a compositor runs.
    ASSERT_TRUE(WaitUntil([&] { return client->Cardinals(w, "_GTK_FRAME_EXTENTS").size() == 4; }));
  }
  ws->BeginTick();
  EXPECT_EQ(ws->GetWindowRect(w), Seen(w)) << Report(w);

  const Rect want{100, 50, 740, 770};
  ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
  EXPECT_TRUE(Eventually([&] { return Seen(w) == want && ws->GetWindowRect(w) == want; })) << Report(w);
  std::printf("[ figure ] %s gtk3-icon-browser asked %s; %s\n", wm().c_str(), Show(want).c_str(), Report(w).c_str());

  // Smaller than its minimum size: the position asked for, the smallest size it accepts.
  const auto hints = client->Cardinals(w, "WM_NORMAL_HINTS");
  ASSERT_GE(hints.size(), 7u);
  ASSERT_TRUE(hints[0] & (1u << 4)) << "no minimum size";
  const Rect whole = client->WindowRect(w), seen = Seen(w);
  const int marginWidth = whole.Width() - seen.Width(), marginHeight = whole.Height() - seen.Height();
  const Rect small{200, 100, 500, 300};
  const Rect smallest{200, 100, 200 + static_cast<int>(hints[5]) - marginWidth,
                      100 + static_cast<int>(hints[6]) - marginHeight};
  ws->SetWindowPos(w, small.left, small.top, small.Width(), small.Height());
  EXPECT_TRUE(Eventually([&] { return Seen(w) == smallest && ws->GetWindowRect(w) == smallest; }))
      << "want " << Show(smallest) << "; " << Report(w);
  std::printf("[ figure ] %s gtk3-icon-browser asked %s; %s\n", wm().c_str(), Show(small).c_str(), Report(w).c_str());

  // Maximised, and placed from there: it leaves the maximised state and lands by what the user
  // sees (on xfwm4 it keeps its margin while maximised, beyond the screen's edges).
  client->ChangeNetState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(Eventually([&] { return ws->IsZoomed(w) && ws->GetWindowRect(w) == Seen(w); })) << Report(w);
  const auto maximisedMargins = client->Cardinals(w, "_GTK_FRAME_EXTENTS");
  std::printf("[ figure ] %s gtk3-icon-browser maximised: %s\n", wm().c_str(), Report(w).c_str());
  const Rect restored{150, 80, 850, 780};
  ws->SetWindowPos(w, restored.left, restored.top, restored.Width(), restored.Height());
  EXPECT_TRUE(Eventually([&] { return !ws->IsZoomed(w) && Seen(w) == restored && ws->GetWindowRect(w) == restored; }))
      << "margins while maximised " << (maximisedMargins.size() == 4 ? std::to_string(maximisedMargins[0]) : "none")
      << "; " << Report(w);
}

INSTANTIATE_TEST_SUITE_P(CompositingDesktops, ClientFrames,
                         ::testing::ValuesIn(::tarvik::testing::WindowManager::Compositing()),
                         ::tarvik::testing::WindowManagerName);

}  // namespace
}  // namespace tarvik::testing
