/*
 * Runs two start-up decisions over tables of cases: which information switch the command line asks
 * for, and whether the program can go on with the display it found. The functions under test are
 * handed their input as arguments, so the cases need no X server and no changed environment. The
 * display cases are labelled with their variables, so that a failure names its row.
 */
#include "platform/posix/start_checks.h"

#include <gtest/gtest.h>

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
    // The program name takes argv[0], so the row without arguments still passes a count of 1.
    std::vector<const char*> argv{"tarvik32"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(FindInfoRequest(static_cast<int>(argv.size()), argv.data()), c.expected) << argv.size();
  }
  EXPECT_EQ(VersionText(), "Tarvik 32 Ver 2.5\n");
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
    // A usable display may carry a note, an unusable one must carry an error. An empty `says` is
    // found in any string, so the silent row needs the check of its own below.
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

}  // namespace
}  // namespace tarvik
