#include "platform/posix/start_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvik {
namespace {

TEST(StartChecks, InfoSwitchesOnlyAsArgumentsOfTheirOwn) {
  struct Case {
    std::vector<const char*> args;
    InfoRequest expected;
  };
  const Case cases[] = {
      {{}, InfoRequest::None},
      {{"--help"}, InfoRequest::Help},
      {{"/f=3", "--version"}, InfoRequest::Version},
      {{"--version", "--help"}, InfoRequest::Version},
      // What the program's own rules ignore stays ignored: no refusal, no help.
      {{"/f=3", "/s", "-x", "--HELP", "--helpme", "/?"}, InfoRequest::None},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarvik32"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(FindInfoRequest(static_cast<int>(argv.size()), argv.data()), c.expected) << argv.size();
  }
  EXPECT_EQ(VersionText(), "Tarvik 32 Ver 2.5\n");
}

TEST(StartChecks, UsageNamesTheSwitchesAndTheDirectories) {
  const std::string usage = UsageText(ProgramLayout{true, "/h/.config/tarvik/", {"/h/.config/tarvik/", "/usr/share/tarvik32/"},
                                                    "/h/.local/state/tarvik/"},
                                      "/h/.config/tarvik/");
  for (const char* part : {"使い方", "Usage: tarvik32 [/f=N] [/s]", "/f=N", "/s ", "--help", "--version",
                           "set files (TARVIK_1.INI .. TARVIK_9.INI): /h/.config/tarvik/\n",
                           "/h/.config/tarvik/, /usr/share/tarvik32/\n", "cannot take them: /h/.local/state/tarvik/\n"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // What places windows: each way on a line of its own, none broken in two.
  for (const char* line : {"\n  X11 with an EWMH window manager,\n", "\n  KWin (KDE Plasma on Wayland),\n",
                           "\n  GNOME Shell with the program's extension (GNOME on Wayland).\n"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
}

TEST(StartChecks, DisplayVerdicts) {
  struct Case {
    DisplayEnvironment env;
    bool opened;
    bool usable;
    const char* says;  // part of the error or of the note; "" for neither
  };
  const Case cases[] = {
      {{":0", "", "x11"}, true, true, ""},
      {{"", "", ""}, false, false, "DISPLAY is not set"},
      {{"", "", "tty"}, false, false, "DISPLAY is not set"},
      {{":7", "", ""}, false, false, "cannot open the X display \":7\""},
      {{":7\n:8", "", ""}, false, false, "cannot open the X display \":7?:8\""},
      {{"", "wayland-0", "wayland"}, false, false, "Wayland session has no X11 display"},
      {{"", "", "wayland"}, false, false, "Wayland session has no X11 display"},
      {{":1", "wayland-0", "wayland"}, true, true, "only X11 windows can be placed"},
      {{":1", "wayland-0", ""}, false, false, "cannot open the X display \":1\""},
  };
  for (const Case& c : cases) {
    const DisplayVerdict v = CheckDisplay(c.env, c.opened);
    const std::string label = "DISPLAY=" + c.env.display + " WAYLAND_DISPLAY=" + c.env.waylandDisplay;
    EXPECT_EQ(v.usable, c.usable) << label;
    const std::string& said = c.usable ? v.note : v.error;
    EXPECT_NE(said.find(c.says), std::string::npos) << label << ": " << said;
    if (c.usable && *c.says == '\0') {
      EXPECT_TRUE(v.note.empty()) << label;
    }
    // One line, naming the program.
    EXPECT_EQ(said.find('\n'), std::string::npos) << label;
    if (!said.empty()) {
      EXPECT_EQ(said.rfind("tarvik32: ", 0), 0u) << label;
    }
  }
}

TEST(StartChecks, WindowSystemOption) {
  struct Case {
    std::vector<const char*> args;
    std::optional<WindowSystemKind> kind;
    const char* error;  // part of the error; "" for none
  };
  const Case cases[] = {
      {{"/f=2"}, std::nullopt, ""},
      {{"--window-system=x11"}, WindowSystemKind::X11, ""},
      {{"/s", "--window-system=kwin"}, WindowSystemKind::KWin, ""},
      // The last one counts, a bad one after a good one too.
      {{"--window-system=x11", "--window-system=kwin"}, WindowSystemKind::KWin, ""},
      {{"--window-system=kwin", "--window-system=KWin"}, std::nullopt, "unknown window system \"KWin\""},
      {{"--window-system="}, std::nullopt, "unknown window system \"\""},
      {{"--window-system=a\nb"}, std::nullopt, "\"a?b\""},
      {{"--window-system", "kwin"}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarvik32"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const WindowSystemOption o = FindWindowSystemOption(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(o.kind, c.kind) << argv.back();
    EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
    EXPECT_EQ(o.error.empty(), *c.error == '\0') << o.error;
  }
}

TEST(StartChecks, WindowSystemChoice) {
  using K = WindowSystemKind;
  struct Case {
    DisplayEnvironment env;
    std::optional<K> asked;
    bool kwinOnBus;
    K expected;
    bool notesX11Only;
  };
  const Case cases[] = {
      {{":0", "", "x11"}, std::nullopt, true, K::X11, false},  // an X11 session with KWin as its window manager
      {{":1", "wayland-0", ""}, std::nullopt, true, K::KWin, false},
      {{":1", "", "wayland"}, std::nullopt, true, K::KWin, false},
      {{":1", "wayland-0", "wayland"}, std::nullopt, false, K::X11, true},  // another compositor
      {{":1", "wayland-0", "wayland"}, K::X11, true, K::X11, true},
      {{":0", "", "x11"}, K::KWin, false, K::KWin, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    const K kind = ChooseWindowSystem(c.env, c.asked, [&](const std::string& name) {
      asked.push_back(name);
      return c.kwinOnBus && name == "org.kde.KWin";
    });
    const std::string label = "WAYLAND_DISPLAY=" + c.env.waylandDisplay + " XDG_SESSION_TYPE=" + c.env.sessionType;
    EXPECT_EQ(kind, c.expected) << label;
    // The bus is asked only where the session leaves the choice open.
    EXPECT_EQ(asked.empty(), c.asked.has_value() || (c.env.waylandDisplay.empty() && c.env.sessionType != "wayland"))
        << label;
    const DisplayVerdict v = CheckDisplay(c.env, true, kind);
    EXPECT_TRUE(v.usable);
    EXPECT_EQ(v.note.find("only X11 windows") != std::string::npos, c.notesX11Only) << label;
  }
}

}  // namespace
}  // namespace tarvik
