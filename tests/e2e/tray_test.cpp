// The tray icon of the real program on a private display with openbox and a real tray (trayer):
// the icon docks and shows the program icon, real presses at it open the two pop-up menus at the
// cursor, the taskbar button follows the tray setting, and a second start brings back the
// minimised main window that the hide-icon mode has hidden.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "program_directory.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

namespace tarvik::testing {
namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> Own(T* p) {
  return {p, &std::free};
}

constexpr const char* kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR";

class Tray : public ::testing::Test, protected ProgramDirectory {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    ASSERT_TRUE(x.ok());
    WriteFile("TARVIK_1.INI", "");
    trayer = ChildProcess({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                           "24", "--SetDockType", "true"},
                          {{"DISPLAY", desktop.server.display()}}, {}, dir + "trayer.log");
    // The tray is there once it owns the tray selection of the screen.
    const xcb_atom_t selection = x.Atom("_NET_SYSTEM_TRAY_S0");
    ASSERT_TRUE(WaitUntil(
        [&] {
          auto owner = Own(xcb_get_selection_owner_reply(x.connection(), xcb_get_selection_owner(x.connection(), selection),
                                                         nullptr));
          return owner && owner->owner != XCB_WINDOW_NONE;
        },
        20000ms, 20ms))
        << "trayer did not start";
  }

  ChildProcess Start(const std::string& log = "tarvik32.log") { return StartOn(desktop.server.display(), {}, log); }

  xcb_window_t WaitForTitle(const std::string& title) {
    xcb_window_t w = 0;
    WaitUntil([&] { return (w = x.FindClientByTitle(title)) != 0; }, 20000ms, 50ms);
    return w;
  }

  std::optional<std::string> Title(xcb_window_t w) { return x.Property(w, "_NET_WM_NAME"); }

  std::vector<xcb_window_t> Children(xcb_window_t w) {
    auto tree = Own(xcb_query_tree_reply(x.connection(), xcb_query_tree(x.connection(), w), nullptr));
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
  }

  bool Viewable(xcb_window_t w, bool* overrideRedirect = nullptr) {
    auto attributes = Own(
        xcb_get_window_attributes_reply(x.connection(), xcb_get_window_attributes(x.connection(), w), nullptr));
    if (!attributes) return false;
    if (overrideRedirect) *overrideRedirect = attributes->override_redirect != 0;
    return attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // The window's own rectangle in root coordinates.
  Rect ScreenRect(xcb_window_t w) {
    auto geometry = Own(xcb_get_geometry_reply(x.connection(), xcb_get_geometry(x.connection(), w), nullptr));
    auto origin = Own(xcb_translate_coordinates_reply(
        x.connection(), xcb_translate_coordinates(x.connection(), w, x.root(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return Rect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
  }

  // A window of the program: WM_CLASS "tarvik32", "Tarvik32".
  bool OfProgram(xcb_window_t w) {
    return x.Property(w, "WM_CLASS").value_or("").rfind(std::string("tarvik32\0", 9), 0) == 0;
  }

  // The program's window that the tray has embedded, 0 while there is none.
  xcb_window_t DockedIcon() {
    std::function<xcb_window_t(xcb_window_t, bool)> search = [&](xcb_window_t parent, bool insideTray) -> xcb_window_t {
      for (xcb_window_t w : Children(parent)) {
        const std::string wmClass = x.Property(w, "WM_CLASS").value_or("");
        if (insideTray && OfProgram(w) && Viewable(w)) return w;
        if (const xcb_window_t found = search(w, insideTray || wmClass.find("trayer") != std::string::npos))
          return found;
      }
      return 0;
    };
    return search(x.root(), false);
  }

  xcb_window_t WaitForIcon() {
    xcb_window_t icon = 0;
    WaitUntil([&] { return (icon = DockedIcon()) != 0; }, 20000ms, 50ms);
    return icon;
  }

  // Where the docked icon is once the tray has settled its layout (it moves the icons while it
  // grows); empty when there is no icon.
  Rect IconRect() {
    Rect last;
    int same = 0;
    WaitUntil(
        [&] {
          const xcb_window_t icon = DockedIcon();
          const Rect now = icon ? ScreenRect(icon) : Rect{};
          same = now == last && now.Width() > 0 ? same + 1 : 0;
          last = now;
          return same >= 3;
        },
        10000ms, 30ms);
    return same >= 3 ? last : Rect{};
  }

  // The open pop-up menu whose window bears `title`, 0 while there is none.
  xcb_window_t OpenMenu(const std::string& title) {
    for (xcb_window_t w : Children(x.root())) {
      bool overrideRedirect = false;
      if (Viewable(w, &overrideRedirect) && overrideRedirect && Title(w) == title) return w;
    }
    return 0;
  }

  // A pop-up window of the program that is open (a menu or a tip), 0 while there is none.
  xcb_window_t OpenPopup() {
    for (xcb_window_t w : Children(x.root())) {
      bool overrideRedirect = false;
      if (Viewable(w, &overrideRedirect) && overrideRedirect && OfProgram(w)) return w;
    }
    return 0;
  }

  xcb_window_t WaitForMenu(const std::string& title) {
    xcb_window_t menu = 0;
    WaitUntil([&] { return (menu = OpenMenu(title)) != 0; }, 10000ms, 20ms);
    return menu;
  }

  bool WaitMenuClosed(const std::string& title) {
    return WaitUntil([&] { return OpenMenu(title) == 0; }, 10000ms, 20ms);
  }

  // Real input through the XTest extension.
  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool(argv, {{"DISPLAY", desktop.server.display()}}, {}, dir + "xdotool.log");
    ASSERT_TRUE(WaitUntil([&] { return !tool.Running(); }, 10000ms, 10ms));
  }
  void MoveTo(int x0, int y0) {
    Xdotool({"mousemove", std::to_string(x0), std::to_string(y0)});
    ASSERT_TRUE(WaitUntil(
        [&] {
          auto pointer =
              Own(xcb_query_pointer_reply(x.connection(), xcb_query_pointer(x.connection(), x.root()), nullptr));
          return pointer && pointer->root_x == x0 && pointer->root_y == y0;
        },
        5000ms));
  }
  void Press(int x0, int y0, int button) {
    MoveTo(x0, y0);
    Xdotool({"click", std::to_string(button)});
  }
  // A press at the middle of the icon; returns where the icon is.
  Rect PressIcon(int button) {
    const Rect at = IconRect();
    EXPECT_GT(at.Width(), 0) << "no icon";
    Press((at.left + at.right) / 2, (at.top + at.bottom) / 2, button);
    return at;
  }

  // Opens the main window's second menu "状態設定" from the menu bar and takes its third item
  // "ﾀｽｸﾄﾚｲの表示": a press at the first menu, then the keyboard.
  void ClickWintask(xcb_window_t main) {
    const Rect client = ScreenRect(main);
    Press(client.left + 12, client.top + 8, 1);
    ASSERT_TRUE(WaitUntil([&] { return OpenPopup() != 0; }, 10000ms, 20ms)) << "the menu bar did not open";
    Xdotool({"key", "--delay", "100", "Right", "Down", "Down", "Return"});
  }

  bool WaitSkipTaskbar(xcb_window_t w, bool skip) {
    return WaitUntil([&] { return x.HasNetState(w, kSkipTaskbar) == skip; }, 10000ms, 20ms);
  }

  Desktop desktop{"openbox", 1024, 768};
  XClient x{desktop.server.display()};
  ChildProcess trayer;
};

TEST_F(Tray, TheDockedIconShowsTheProgramIconAndATip) {
  ChildProcess program = Start();
  ASSERT_NE(WaitForIcon(), 0u) << ReadFile("tarvik32.log");
  const Rect at = IconRect();
  ASSERT_GT(at.Width(), 8);

  // The program icon, once the tray has painted it: a blue title bar and a red arrow.
  const auto showsProgramIcon = [&] {
    auto image = Own(xcb_get_image_reply(
        x.connection(),
        xcb_get_image(x.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), static_cast<std::int16_t>(at.left),
                      static_cast<std::int16_t>(at.top), static_cast<std::uint16_t>(at.Width()),
                      static_cast<std::uint16_t>(at.Height()), ~0U),
        nullptr));
    if (!image) return false;
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    bool blue = false, red = false;
    for (int i = 0; i < at.Width() * at.Height(); ++i) {
      const int b = bgrx[4 * i], g = bgrx[4 * i + 1], r = bgrx[4 * i + 2];
      blue = blue || (b > 150 && r < 100 && g < 150);
      red = red || (r > 180 && g < 110 && b < 110);
    }
    return blue && red;
  };
  EXPECT_TRUE(WaitUntil(showsProgramIcon, 10000ms, 50ms)) << "the tray does not show the program icon";

  // Resting the pointer on the icon brings up its tip.
  MoveTo(at.left + 4, at.top + 4);
  EXPECT_TRUE(WaitUntil([&] { return OpenPopup() != 0; }, 10000ms, 50ms)) << "no tip";
  EXPECT_TRUE(program.Running());
}

TEST_F(Tray, LeftPressesOpenAndCloseThePopUpMenuAtTheCursor) {
  ChildProcess program = Start();
  ASSERT_NE(WaitForIcon(), 0u) << ReadFile("tarvik32.log");
  const Rect at = PressIcon(1);
  const int cursorX = (at.left + at.right) / 2;
  xcb_window_t menu = WaitForMenu("PopUp");
  ASSERT_NE(menu, 0u) << ReadFile("tarvik32.log");
  // At the cursor, right above the icon and clear of it.
  Rect shown = ScreenRect(menu);
  EXPECT_LE(shown.left, cursorX);
  EXPECT_GE(shown.right, cursorX);
  EXPECT_EQ(shown.bottom, at.top);

  // The second press within three seconds closes it, the third opens it again. After three
  // seconds Timer4 has reset the menu's marker (the menu itself stays open), so a press that a
  // loaded machine delivers later than that tests nothing: the menu is then opened anew and the
  // pair tried again.
  for (int attempt = 1;; ++attempt) {
    const auto opened = std::chrono::steady_clock::now();
    PressIcon(1);
    const bool inTime = std::chrono::steady_clock::now() - opened < 2500ms;
    ASSERT_TRUE(WaitMenuClosed("PopUp"));
    if (inTime) break;
    ASSERT_LT(attempt, 5) << "no press came within three seconds of the menu's opening";
    PressIcon(1);
    ASSERT_NE(WaitForMenu("PopUp"), 0u);
  }
  // At once, with the pointer where it is: a press that comes within the double-click time of
  // the closing one is a press of its own all the same.
  Xdotool({"click", "1"});
  menu = WaitForMenu("PopUp");
  ASSERT_NE(menu, 0u) << "the press after the closing one was lost" << ReadFile("tarvik32.log");

  // "Tarvik32の終了", the last item, ends the program.
  shown = ScreenRect(menu);
  Press(cursorX, shown.bottom - 8, 1);
  EXPECT_TRUE(WaitUntil([&] { return !program.Running(); }, 20000ms, 50ms));
  EXPECT_TRUE(WaitUntil([&] { return DockedIcon() == 0; }, 10000ms, 50ms));
}

TEST_F(Tray, RightPressOpensTheSetMenuWhichStaysOpenPastTimer4) {
  WriteFile("TARVIK_2.INI", "");
  ChildProcess program = Start();
  const xcb_window_t main = WaitForTitle("Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  ASSERT_NE(WaitForIcon(), 0u);
  // Another window is in front.
  WindowSpec spec;
  spec.title = "In front";
  const xcb_window_t other = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(other));
  ASSERT_TRUE(x.ActivateAndWait(other));

  const Rect at = PressIcon(3);
  const xcb_window_t menu = WaitForMenu("設定切替");
  ASSERT_NE(menu, 0u) << ReadFile("tarvik32.log");
  const Rect shown = ScreenRect(menu);
  EXPECT_EQ(shown.bottom, at.top);
  // Timer4 brings the main window to the front; the menu stays open for the user.
  EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 10000ms, 50ms));
  EXPECT_FALSE(WaitUntil([&] { return OpenMenu("設定切替") == 0; }, 1000ms, 50ms));

  // Its three seconds are over: a press at the icon only closes it; the next one opens it.
  PressIcon(3);
  ASSERT_TRUE(WaitMenuClosed("設定切替"));
  EXPECT_FALSE(WaitUntil([&] { return OpenMenu("設定切替") != 0; }, 1000ms, 50ms));
  PressIcon(3);
  const xcb_window_t again = WaitForMenu("設定切替");
  ASSERT_NE(again, 0u);

  // The second of its nine items chooses settings set 2.
  const Rect items = ScreenRect(again);
  Press((items.left + items.right) / 2, items.top + items.Height() * 3 / 18, 1);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("windows/WIN.INI").find("File_No=2") != std::string::npos; }, 10000ms,
                        50ms))
      << ReadFile("windows/WIN.INI");
  EXPECT_TRUE(program.Running());
}

TEST_F(Tray, TheMinimisedWindowStaysMinimisedUntilPopresizeRestoresIt) {
  WriteFile("windows/WIN.INI", "[Tarvik]\nHideIco=OFF\n");
  ChildProcess program = Start();
  const xcb_window_t main = WaitForTitle("Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  ASSERT_NE(WaitForIcon(), 0u);
  const Rect normalFrame = x.FrameRect(main);
  x.Iconify(main);
  ASSERT_TRUE(WaitUntil([&] { return x.WmState(main) == 3 && Title(main) == "Tarvik32"; }, 10000ms, 20ms));

  PressIcon(1);
  ASSERT_NE(WaitForMenu("PopUp"), 0u);
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitMenuClosed("PopUp"));
  // Timer4 ends without restoring the window.
  EXPECT_FALSE(WaitUntil([&] { return x.WmState(main) != 3; }, 5000ms, 50ms));

  // "元のサイズに戻す", enabled while minimised, restores it at its former size.
  PressIcon(1);
  const xcb_window_t menu = WaitForMenu("PopUp");
  ASSERT_NE(menu, 0u);
  const Rect shown = ScreenRect(menu);
  Press((shown.left + shown.right) / 2, shown.top + 10, 1);
  EXPECT_TRUE(WaitUntil([&] { return x.WmState(main) == 1 && Title(main) == "Tarvik 32"; }, 10000ms, 20ms));
  const auto size = [](const Rect& r) { return std::pair(r.Width(), r.Height()); };
  EXPECT_TRUE(WaitUntil([&] { return size(x.FrameRect(main)) == size(normalFrame); }, 5000ms, 20ms))
      << x.FrameRect(main).Width() << "x" << x.FrameRect(main).Height();
}

TEST_F(Tray, TheTaskbarButtonFollowsWintask) {
  WriteFile("windows/WIN.INI", "[Tarvik]\nMainWin=OFF\n");
  ChildProcess program = Start();
  const xcb_window_t main = WaitForTitle("Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  EXPECT_TRUE(WaitSkipTaskbar(main, true));
  EXPECT_EQ(DockedIcon(), 0u);

  ClickWintask(main);
  EXPECT_TRUE(WaitSkipTaskbar(main, false));
  EXPECT_NE(WaitForIcon(), 0u);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("windows/WIN.INI").find("MainWin=ON") != std::string::npos; }));

  ClickWintask(main);
  EXPECT_TRUE(WaitSkipTaskbar(main, true));
  EXPECT_TRUE(WaitUntil([&] { return DockedIcon() == 0; }, 10000ms, 50ms));
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("windows/WIN.INI").find("MainWin=OFF") != std::string::npos; }));
}

TEST_F(Tray, ASecondStartBringsBackTheHiddenMinimisedWindow) {
  WriteFile("windows/WIN.INI", "[Tarvik]\nMainWin=OFF\nHideIco=ON\n");
  ChildProcess first = Start();
  const xcb_window_t main = WaitForTitle("Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  ASSERT_TRUE(WaitSkipTaskbar(main, true));
  x.Iconify(main);
  // Minimised, then hidden: withdrawn, no longer a client of the window manager.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto clients = x.ClientList();
        return std::find(clients.begin(), clients.end(), main) == clients.end() && !Viewable(main) &&
               Title(main) == "Tarvik32";
      },
      10000ms, 20ms));

  ChildProcess second = Start("second.log");
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 20000ms, 50ms)) << ReadFile("second.log");
  EXPECT_TRUE(WaitUntil([&] { return x.WmState(main) == 1 && Viewable(main) && Title(main) == "Tarvik 32"; },
                        10000ms, 20ms));
  // Still without a taskbar button: the tray setting is off.
  EXPECT_TRUE(WaitSkipTaskbar(main, true));
  EXPECT_FALSE(WaitUntil([&] { return !x.HasNetState(main, kSkipTaskbar); }, 1000ms, 50ms));
  EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace tarvik::testing
