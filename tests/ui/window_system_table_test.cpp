#include "ui/app/window_system_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {
namespace {

std::string NameOf(const WindowSystemBackend* b) { return b == nullptr ? "(none)" : std::string(b->name); }

TEST(WindowSystemTable, UsageNamesEveryWayAndTheDirectories) {
  const std::string usage =
      UsageText(ProgramLayout{true, "/h/.config/tarvik/", {"/h/.config/tarvik/", "/usr/share/tarvik32/"},
                              "/h/.local/state/tarvik/"},
                "/h/.config/tarvik/", WindowSystems());
  for (const char* part : {"使い方", "Usage: tarvik32 [/f=N] [/s]", "/f=N", "/s ", "--help", "--version",
                           "\n  --window-system=x11|kwin|gnome|sway|wayfire\n",
                           "\n  --output=NAME\n", "(sway; its first output when absent)\n",
                           "set files (TARVIK_1.INI .. TARVIK_9.INI): /h/.config/tarvik/\n",
                           "/h/.config/tarvik/, /usr/share/tarvik32/\n", "cannot take them: /h/.local/state/tarvik/\n"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // What places windows: each way on a line of its own, none broken in two, the last ending the
  // sentence.
  EXPECT_NE(usage.find("\nウィンドウの配置には X11 (EWMH) か KWin か GNOME Shell か sway か Wayfire が必要です。\n"
                       "Windows are placed through one of these:\n"
                       "  X11 with an EWMH window manager,\n"
                       "  KWin (KDE Plasma on Wayland),\n"
                       "  GNOME Shell with the program's extension (GNOME on Wayland),\n"
                       "  sway, through its IPC socket (the screen is sway's first output unless --output=NAME names one),\n"
                       "  Wayfire with its plugins ipc and ipc-rules (the first of its outputs is the screen).\n"
                       "The program's own windows need an X11 display (XWayland under Wayland).\n"),
            std::string::npos)
      << usage;
}

TEST(WindowSystemTable, WindowSystemOption) {
  struct Case {
    std::vector<const char*> args;
    const char* chosen;  // the entry's name; "(none)" for none
    const char* error;   // the error; "" for none
  };
  const Case cases[] = {
      {{"/f=2"}, "(none)", ""},
      {{"--window-system=x11"}, "x11", ""},
      {{"/s", "--window-system=kwin"}, "kwin", ""},
      {{"--window-system=gnome"}, "gnome", ""},
      {{"--window-system=sway", "--output=DP-1"}, "sway", ""},
      {{"--window-system=wayfire"}, "wayfire", ""},
      // The last one counts, a bad one after a good one too.
      {{"--window-system=x11", "--window-system=kwin"}, "kwin", ""},
      {{"--window-system=kwin", "--window-system=KWin"}, "(none)",
       "tarvik32: unknown window system \"KWin\" (--window-system=x11|kwin|gnome|sway|wayfire)"},
      {{"--window-system="}, "(none)", "tarvik32: unknown window system \"\" (--window-system=x11|kwin|gnome|sway|wayfire)"},
      {{"--window-system=a\nb"}, "(none)", "tarvik32: unknown window system \"a?b\" (--window-system=x11|kwin|gnome|sway|wayfire)"},
      {{"--window-system", "kwin"}, "(none)", ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarvik32"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const WindowSystemOption o = FindWindowSystemOption(static_cast<int>(argv.size()), argv.data(), WindowSystems());
    EXPECT_EQ(NameOf(o.backend), c.chosen) << argv.back();
    EXPECT_EQ(o.error, c.error);
  }
}

// The output named as the screen: the last one given; it stays out of the program's own command
// line as the window system's option does.
TEST(WindowSystemTable, OutputOption) {
  const char* none[] = {"tarvik32", "/f=2"};
  EXPECT_EQ(FindOutputOption(2, none), "");
  const char* two[] = {"tarvik32", "--output=DP-1", "/s", "--output=HDMI-A-1"};
  EXPECT_EQ(FindOutputOption(4, two), "HDMI-A-1");
  EXPECT_TRUE(IsWindowSystemOption("--output=DP-1"));
  EXPECT_TRUE(IsWindowSystemOption("--window-system=sway"));
  EXPECT_FALSE(IsWindowSystemOption("--output"));
  EXPECT_FALSE(IsWindowSystemOption("/s"));
}

TEST(WindowSystemTable, ChoiceBySession) {
  struct Case {
    DisplayEnvironment env;
    const char* asked;            // --window-system=; nullptr when absent
    std::vector<std::string> bus;  // the names on the session bus
    const char* expected;
    std::vector<std::string> busAsked;
    bool notesX11Only;
    const char* swaySocket = "";  // SWAYSOCK
    const char* wayfireSocket = "";  // WAYFIRE_SOCKET
  };
  const Case cases[] = {
      // An X11 session with KWin or GNOME Shell as its window manager: the bus is not asked.
      {{":0", "", "x11"}, nullptr, {"org.kde.KWin"}, "x11", {}, false},
      {{":0", "", ""}, nullptr, {"org.gnome.Shell"}, "x11", {}, false},
      {{":1", "wayland-0", ""}, nullptr, {"org.kde.KWin"}, "kwin", {"org.kde.KWin"}, false},
      {{":1", "", "wayland"}, nullptr, {"org.kde.KWin"}, "kwin", {"org.kde.KWin"}, false},
      {{":1", "wayland-0", "wayland"}, nullptr, {"org.gnome.Shell"}, "gnome", {"org.kde.KWin", "org.gnome.Shell"},
       false},
      // Another compositor: X11 windows only, and the session is told so.
      {{":1", "wayland-0", "wayland"}, nullptr, {}, "x11", {"org.kde.KWin", "org.gnome.Shell"}, true},
      {{":1", "wayland-0", "wayland"}, "x11", {"org.kde.KWin"}, "x11", {}, true},
      {{":0", "", "x11"}, "kwin", {}, "kwin", {}, false},
      {{":0", "", "x11"}, "gnome", {}, "gnome", {}, false},
      // sway names its socket in the session; KWin and GNOME Shell are asked first.
      {{":1", "wayland-1", ""}, nullptr, {}, "sway", {"org.kde.KWin", "org.gnome.Shell"}, false, "/run/user/1000/sway-ipc.sock"},
      {{":0", "", "x11"}, nullptr, {}, "x11", {}, false, "/run/user/1000/sway-ipc.sock"},
      {{":1", "wayland-1", ""}, "sway", {}, "sway", {}, false},
      // Wayfire gives its session's programs its socket; one left over in an X11 session counts not.
      {{":1", "wayland-1", ""}, nullptr, {}, "wayfire", {"org.kde.KWin", "org.gnome.Shell"}, false, "",
       "/run/user/1000/wayfire-wayland-1-.socket"},
      {{":0", "", "x11"}, nullptr, {}, "x11", {}, false, "", "/run/user/1000/wayfire-wayland-1-.socket"},
      {{":1", "wayland-1", ""}, "wayfire", {}, "wayfire", {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    const SessionFacts session{c.env,
                               [&](const std::string& name) {
                                 asked.push_back(name);
                                 return std::find(c.bus.begin(), c.bus.end(), name) != c.bus.end();
                               },
                               [&](const std::string& name) {
                                 return name == "SWAYSOCK" ? c.swaySocket : name == "WAYFIRE_SOCKET" ? c.wayfireSocket : "";
                               }};
    const WindowSystemBackend* option = nullptr;
    if (c.asked != nullptr) {
      const std::string arg = std::string("--window-system=") + c.asked;
      const char* argv[] = {"tarvik32", arg.c_str()};
      option = FindWindowSystemOption(2, argv, WindowSystems()).backend;
      ASSERT_NE(option, nullptr) << c.asked;
    }
    const WindowSystemBackend& chosen = ChooseWindowSystem(session, option, WindowSystems());
    const std::string label = "WAYLAND_DISPLAY=" + c.env.waylandDisplay + " XDG_SESSION_TYPE=" + c.env.sessionType;
    EXPECT_EQ(chosen.name, c.expected) << label;
    EXPECT_EQ(asked, c.busAsked) << label;
    const DisplayVerdict v = CheckDisplay(c.env, true, chosen.x11WindowsOnly);
    EXPECT_TRUE(v.usable);
    EXPECT_EQ(v.note.find("only X11 windows") != std::string::npos, c.notesX11Only) << label;
  }
}

}  // namespace
}  // namespace tarvik
