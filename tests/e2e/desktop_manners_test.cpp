// How the real program behaves on the desktop, driven as a user drives it, on a private display:
// a minimised start that is minimised from its first mapping, the main window centred by its
// outer frame, no maximise action on the fixed-size windows, the first program font, the save
// question that must be answered (also when quitting while minimised), the taskbar button kept
// while no tray exists, and the notice of set-file lines the list cannot hold.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "program_directory.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

class ProgramOnDesktop : public ProgramDirectory {
 public:
  explicit ProgramOnDesktop(const std::string& windowManager)
      : desktop(windowManager, kScreenWidth, kScreenHeight), x(desktop.server.display()) {}

  ChildProcess Start() { return StartOn(desktop.server.display()); }

  // A window of the program by its title (the main window's caption tells the state the program
  // reads it in: "Tarvik 32" normal, "Tarvik32" minimised).
  xcb_window_t WaitForTitle(const std::string& title, std::chrono::milliseconds timeout = 20000ms) {
    xcb_window_t w = 0;
    WaitUntil([&] { return (w = x.FindClientByTitle(title)) != 0; }, timeout, 20ms);
    return w;
  }
  // The main window in the normal state, once the window manager has it.
  xcb_window_t WaitForMainWindow() {
    const xcb_window_t main = WaitForTitle("Tarvik 32");
    return main && x.WaitManaged(main) ? main : 0;
  }
  // The program has seen the window minimised: its minimised caption.
  bool MinimiseAndWait(xcb_window_t w) {
    x.Iconify(w);
    return WaitForCaption(w, "Tarvik32");
  }
  bool WaitForCaption(xcb_window_t w, const std::string& caption) {
    return WaitUntil([&] { return x.WmNameUtf8(w) == caption; }, 10000ms, 20ms);
  }

  bool Viewable(xcb_window_t w) {
    auto a = std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)>(
        xcb_get_window_attributes_reply(x.connection(), xcb_get_window_attributes(x.connection(), w), nullptr),
        &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool Allows(xcb_window_t w, const std::string& action) {
    const auto actions = x.Cardinals(w, "_NET_WM_ALLOWED_ACTIONS");
    return std::find(actions.begin(), actions.end(), x.Atom(action)) != actions.end();
  }

  // What a click on the close box sends.
  void CloseBox(xcb_window_t w) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = x.Atom("_NET_CLOSE_WINDOW");
    event.data.data32[1] = 2;  // from a pager, as a user's click
    xcb_send_event(x.connection(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    x.Sync();
  }

  // Keys typed on the real keyboard (XTEST) into the active window `w`.
  bool Type(xcb_window_t w, const std::string& keys) {
    if (!x.ActivateAndWait(w)) return false;
    ChildProcess typing({"xdotool", "key", "--delay", "50", keys}, {{"DISPLAY", desktop.server.display()}});
    return WaitUntil([&] { return !typing.Running(); }, 10000ms);
  }

  // A click at a point of the client window `w`.
  bool Click(xcb_window_t w, int left, int top) {
    ChildProcess clicking({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(left),
                           std::to_string(top), "click", "1"},
                          {{"DISPLAY", desktop.server.display()}});
    return WaitUntil([&] { return !clicking.Running(); }, 10000ms);
  }

  // The outer frame is centred on the screen (to the pixel, rounding down).
  ::testing::AssertionResult Centred(xcb_window_t w) {
    Rect frame;
    int same = 0;
    // The frame settles (a window manager may place it and the program centre it again).
    WaitUntil(
        [&] {
          const Rect now = x.FrameRect(w);
          same = now == frame ? same + 1 : 0;
          frame = now;
          const int left = (kScreenWidth - frame.Width()) / 2;
          const int top = (kScreenHeight - frame.Height()) / 2;
          return same >= 3 && std::abs(frame.left - left) <= 1 && std::abs(frame.top - top) <= 1;
        },
        10000ms, 50ms);
    const int left = (kScreenWidth - frame.Width()) / 2;
    const int top = (kScreenHeight - frame.Height()) / 2;
    if (std::abs(frame.left - left) <= 1 && std::abs(frame.top - top) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame at " << frame.left << "," << frame.top << " " << frame.Width()
                                         << "x" << frame.Height() << ", centred would be " << left << "," << top;
  }

  Desktop desktop;
  XClient x;
};

// Minimising start, fixed-size windows and centring on each window manager the program is tested
// with.
class OnEachWindowManager : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.desktop.ok()) << p.desktop.error();
    ASSERT_TRUE(p.x.ok());
  }
  ProgramOnDesktop p{GetParam()};
};

TEST_P(OnEachWindowManager, IconModeStartIsMinimisedFromItsFirstMappingAndComesBackCentred) {
  p.WriteFile("TARVIK_1.INI", "");
  p.WriteFile("windows/WIN.INI", "[Tarvik]\nIcoMode=ON\nHideIco=OFF\n");
  ChildProcess program = p.Start();
  // Watched from the moment the window manager lists it: never on the screen, never in the
  // normal state, until the window manager has it iconic.
  xcb_window_t main = 0;
  bool seenNormal = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!main) main = p.x.FindClientByTitle("Tarvik32");
        if (!main) main = p.x.FindClientByTitle("Tarvik 32");
        if (!main) return false;
        if (p.Viewable(main) || p.x.WmState(main) == 1) seenNormal = true;
        return p.x.WmState(main) == 3;
      },
      20000ms, 2ms))
      << p.ReadFile("tarvik32.log");
  EXPECT_FALSE(seenNormal);
  // The program reads it as minimised: its minimised caption.
  EXPECT_TRUE(p.WaitForCaption(main, "Tarvik32"));
  EXPECT_FALSE(p.Viewable(main));

  // Brought back by the user: normal, read as normal (a visible window is never taken for a
  // minimised one), with its frame centred.
  p.x.Activate(main);
  ASSERT_TRUE(WaitUntil([&] { return p.Viewable(main); }, 10000ms, 20ms));
  EXPECT_TRUE(p.WaitForCaption(main, "Tarvik 32"));
  EXPECT_FALSE(p.x.HasNetState(main, "_NET_WM_STATE_HIDDEN"));
  EXPECT_TRUE(p.Centred(main));
  EXPECT_TRUE(program.Running());
}

TEST_P(OnEachWindowManager, FixedSizeWindowsCannotBeMaximisedAndTheMainWindowIsCentred) {
  // No set file: the first-run message box comes first.
  ChildProcess program = p.Start();
  const xcb_window_t box = p.WaitForTitle("TARVIK 初期メッセージ");
  ASSERT_NE(box, 0u) << p.ReadFile("tarvik32.log");
  ASSERT_TRUE(p.x.WaitManaged(box));
  EXPECT_FALSE(p.Allows(box, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(p.Allows(box, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  p.CloseBox(box);  // an OK box may be closed by its close box

  const xcb_window_t main = p.WaitForMainWindow();
  ASSERT_NE(main, 0u) << p.ReadFile("tarvik32.log");
  EXPECT_FALSE(p.Allows(main, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(p.Allows(main, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_TRUE(p.Allows(main, "_NET_WM_ACTION_MINIMIZE"));
  EXPECT_TRUE(p.Centred(main));
  // The first program font is one face that draws Japanese (the desktop's family has none).
  EXPECT_NE(p.ReadFile("windows/WIN.INI").find("FontSet=09IPAGothic"), std::string::npos)
      << p.ReadFile("windows/WIN.INI");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OnEachWindowManager, ::testing::Values("openbox", "fluxbox", "xfwm4", "icewm"),
                         [](const auto& param) { return param.param; });

class OnOpenbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.desktop.ok()) << p.desktop.error();
    ASSERT_TRUE(p.x.ok());
  }
  ProgramOnDesktop p{"openbox"};
};

// Quitting while minimised asks the save question; Esc and the close box do not answer it, Y does.
TEST_F(OnOpenbox, QuittingWhileMinimisedAsksTheSaveQuestionThatMustBeAnswered) {
  p.WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  p.WriteFile("windows/WIN.INI", "[Tarvik]\nHideIco=OFF\n");
  ChildProcess program = p.Start();
  const xcb_window_t main = p.WaitForMainWindow();
  ASSERT_NE(main, 0u) << p.ReadFile("tarvik32.log");
  // An edit: Add, at its place in the window (the button's middle, below the menu bar).
  const int height = p.x.ClientSize(main).second;
  ASSERT_TRUE(p.Click(main, 60, height - 21));
  ASSERT_TRUE(WaitUntil([&] { return p.x.ActiveWindow() == main; }, 5000ms));
  ASSERT_TRUE(p.MinimiseAndWait(main));

  // Quit while minimised (the window manager's close request, as the tray's quit would end it).
  p.CloseBox(main);
  const xcb_window_t question = p.WaitForTitle("設定保存", 10000ms);
  ASSERT_NE(question, 0u) << "no save question";
  ASSERT_TRUE(p.x.WaitManaged(question));
  EXPECT_FALSE(p.Viewable(main));  // the main window stays minimised

  // Esc and the close box answer nothing: had they answered No, the program would have ended
  // without saving before the Y below reaches the box.
  ASSERT_TRUE(p.Type(question, "Escape"));
  p.CloseBox(question);
  ASSERT_TRUE(p.Type(question, "y"));
  EXPECT_TRUE(WaitUntil([&] { return !program.Running(); }, 10000ms));
  EXPECT_EQ(p.ReadFile("TARVIK_1.INI"), "0640,0480,0100,0050:Editor\r\n0000,0000,0000,0000:\r\n");
}

// Without a tray, the hide-icon mode does not take the minimised window (and its taskbar button)
// away; once a tray is there, minimising hides it as before.
TEST_F(OnOpenbox, WithoutATrayTheMinimisedWindowStaysOnTheTaskbar) {
  p.WriteFile("TARVIK_1.INI", "");
  p.WriteFile("windows/WIN.INI", "[Tarvik]\nHideIco=ON\nMainWin=ON\n");
  ChildProcess program = p.Start();
  const xcb_window_t main = p.WaitForMainWindow();
  ASSERT_NE(main, 0u) << p.ReadFile("tarvik32.log");
  ASSERT_TRUE(p.MinimiseAndWait(main));
  // The program has handled the minimise (its caption says so): the window is still listed,
  // iconic, on the taskbar.
  const auto listed = [&] {
    const auto clients = p.x.ClientList();
    return std::find(clients.begin(), clients.end(), main) != clients.end();
  };
  EXPECT_TRUE(listed());
  EXPECT_EQ(p.x.WmState(main), 3);
  EXPECT_FALSE(p.x.HasNetState(main, "_NET_WM_STATE_SKIP_TASKBAR"));

  // A tray comes: the minimised window is hidden as the mode says.
  ChildProcess trayer({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24",
                       "--SetDockType", "true"},
                      {{"DISPLAY", p.desktop.server.display()}}, {}, p.dir + "trayer.log");
  EXPECT_TRUE(WaitUntil([&] { return !listed(); }, 15000ms, 50ms));
  EXPECT_TRUE(program.Running());
}

// A set file with more lines than the list holds: a notice of its own at the first load.
TEST_F(OnOpenbox, SetFileLinesBeyondTheCapacityAreToldOf) {
  std::string lines;
  for (int i = 1; i <= 205; ++i) lines += "0000,0000,0000,0000:line " + std::to_string(i) + "\r\n";
  p.WriteFile("TARVIK_1.INI", lines);
  ChildProcess program = p.Start();
  const xcb_window_t notice = p.WaitForTitle("使われない設定");
  ASSERT_NE(notice, 0u) << p.ReadFile("tarvik32.log");
  ASSERT_TRUE(p.Type(notice, "Return"));
  EXPECT_NE(p.WaitForTitle("Tarvik 32"), 0u);
  EXPECT_EQ(p.ReadFile("TARVIK_1.INI"), lines);
  EXPECT_TRUE(program.Running());
}

// A second start restores the minimised first one at the same centred place.
TEST_F(OnOpenbox, ASecondStartRestoresTheMinimisedStartCentred) {
  p.WriteFile("TARVIK_1.INI", "");
  p.WriteFile("windows/WIN.INI", "[Tarvik]\nIcoMode=ON\nHideIco=ON\n");
  ChildProcess first = p.Start();
  const xcb_window_t main = p.WaitForTitle("Tarvik32");
  ASSERT_NE(main, 0u) << p.ReadFile("tarvik32.log");
  ASSERT_TRUE(WaitUntil([&] { return p.x.WmState(main) == 3; }, 10000ms));
  ChildProcess second = p.Start();
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 20000ms, 50ms));
  ASSERT_TRUE(WaitUntil([&] { return p.Viewable(main); }, 10000ms, 20ms));
  EXPECT_TRUE(p.WaitForCaption(main, "Tarvik 32"));
  EXPECT_TRUE(p.Centred(main));
  EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace tarvik::testing
