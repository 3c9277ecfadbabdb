/*
 * Runs an Xorg server on the dummy video driver, lays out two monitors on it with xrandr and
 * starts a window manager there. MonitorDesktop takes these steps in that order, since each needs
 * the one before, and its error() checks them in the same order to name the first that failed. The
 * server's configuration, logs and output live in a scratch directory of its own.
 */
#include "support/dummy_xorg.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/display_fd.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

// No input devices at all (none is added from the machine's), and a frame buffer that holds both
// monitors of every layout.
constexpr const char* kConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AutoAddGPU" "false"
  Option "AllowEmptyInput" "true"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2304 1024
  EndSubSection
EndSection
)";

}  // namespace

DummyXorg::DummyXorg() {
  const std::string dir = dir_.path();
  std::ofstream(dir + "/xorg.conf") << kConfig;
  // Left empty and passed as -configdir, so that no configuration snippets are picked up from that
  // directory.
  std::filesystem::create_directories(dir + "/xorg.conf.d");
  int fds[2];
  // Both ends are close-on-exec, so programs started elsewhere do not inherit them; the write end
  // is also listed in keepFds, which clears the flag in the server.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  process_ = ChildProcess(
      {"Xorg", "-displayfd", std::to_string(fds[1]), "-config", dir + "/xorg.conf", "-configdir", dir + "/xorg.conf.d",
       "-logfile", dir + "/xorg.log", "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts"},
      {}, {fds[1]}, dir + "/xorg.out");
  ::close(fds[1]);
  // The test's own copy of the write end is closed by now. A server that dies early thus closes
  // the last one, and the read ends at once instead of after 30 seconds.
  const std::string number = ReadDisplayNumber(fds[0], std::chrono::seconds(30));
  ::close(fds[0]);
  if (number.empty()) {
    process_.Stop();
    return;
  }
  display_ = ":" + number;
}

std::string DummyXorg::LogTail() const {
  std::ifstream in(dir_.path() + "/xorg.out");
  std::string text(std::istreambuf_iterator<char>(in), {});
  // Keeps the last 2000 bytes, so the text may begin in the middle of a line.
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

bool DummyXorg::Xrandr(const std::vector<std::string>& args) {
  if (!ok()) return false;
  std::vector<std::string> argv{"xrandr"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess xrandr(argv, {{"DISPLAY", display_}}, {}, dir_.path() + "/xrandr.out");
  // Running() is what fills in status(), so the wait must come before the check below. After a
  // timeout the destructor of `xrandr` stops the process.
  if (!WaitUntil([&] { return !xrandr.Running(); }, 20000ms, 5ms)) return false;
  return WIFEXITED(xrandr.status()) && WEXITSTATUS(xrandr.status()) == 0;
}

// Both outputs in one call: xrandr moves what it sets so that the monitors' top-left corner is
// (0,0), which would undo a position set for one output alone.
bool Arrange(DummyXorg& server, TwoMonitors layout) {
  // DUMMY0 takes x from 0 to 1280 and DUMMY1 from there to 1280 + 1024 = 2304, the full width of
  // the configured frame buffer.
  if (layout == TwoMonitors::PrimaryRight) {
    return server.Xrandr({"--addmode", "DUMMY1", "1024x768"}) &&
           server.Xrandr({"--output", "DUMMY0", "--mode", "1280x1024", "--pos", "0x0", "--output", "DUMMY1", "--mode",
                          "1024x768", "--pos", "1280x0", "--primary"});
  }
  // The smaller primary sits 256 lower, so that its bottom edge, 256 + 768 = 1024, is level with
  // the other monitor's.
  return server.Xrandr({"--addmode", "DUMMY1", "1280x1024"}) &&
         server.Xrandr({"--output", "DUMMY0", "--mode", "1024x768", "--pos", "0x256", "--primary", "--output", "DUMMY1",
                        "--mode", "1280x1024", "--pos", "1024x0"});
}

// Left, top, right and bottom of the primary as Arrange() places it; a change to the modes or
// positions there has to be repeated here.
Rect PrimaryOf(TwoMonitors layout) {
  return layout == TwoMonitors::PrimaryRight ? Rect{1280, 0, 2304, 768} : Rect{0, 256, 1024, 1024};
}

const char* NameOf(TwoMonitors layout) { return layout == TwoMonitors::PrimaryRight ? "PrimaryRight" : "PrimaryLeft"; }

MonitorDesktop::MonitorDesktop(const std::string& windowManager, TwoMonitors layout) {
  arranged = Arrange(server, layout);
  // Without an arrangement `manager` stays null, which error() tests before it uses the pointer.
  if (arranged) manager = std::make_unique<WindowManager>(windowManager, server.display());
}

std::string MonitorDesktop::error() const {
  if (!server.ok()) return "Xorg did not start: " + server.LogTail();
  if (!arranged) return "xrandr could not arrange the monitors";
  if (!manager) return "no window manager";
  return manager->error();
}

}  // namespace tarvik::testing
