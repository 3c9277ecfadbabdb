// What the program checks before it opens a window: the informational switches --help and
// --version, the window system asked for, and whether the session gives it an X11 display to
// work on.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/program_layout.h"
#include "ports/window_system_backend.h"

namespace tarvik {

// The ways of placing windows, in the order --help lists them. The first serves every session
// that no other recognises.
using WindowSystemTable = std::span<const WindowSystemBackend* const>;

enum class InfoRequest { None, Help, Version };

// --help or --version given as an argument of their own (the first one wins). Every other
// argument is left to the program's own command line rules.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// "Tarvik 32 Ver 2.5" and a line end.
std::string VersionText();

// The short usage, in Japanese and English lines, naming the ways of placing windows of `table`
// and the directories where this installation keeps its files.
std::string UsageText(const ProgramLayout& layout, const std::string& windowsDir, WindowSystemTable table);

// DISPLAY, WAYLAND_DISPLAY and XDG_SESSION_TYPE of this process.
DisplayEnvironment ProcessDisplayEnvironment();
// Another variable of this process's environment; empty when unset.
std::string ProcessVariable(const std::string& name);

// --window-system=NAME, the last one given: the entry of `table` it names, or `error` (one
// line) for a name that names none. Neither when the option is absent.
struct WindowSystemOption {
  const WindowSystemBackend* backend = nullptr;
  std::string error;
};
WindowSystemOption FindWindowSystemOption(int argc, const char* const* argv, WindowSystemTable table);
// --output=NAME, the last one given: the output that is the screen where the window system has no
// primary monitor; empty when absent.
std::string FindOutputOption(int argc, const char* const* argv);
// Whether `arg` is one of the options above (the program's own command-line rules leave them out).
bool IsWindowSystemOption(std::string_view arg);

// The window system for this session: the one asked for, else the first entry that recognises
// the session, else the first.
const WindowSystemBackend& ChooseWindowSystem(const SessionFacts& session, const WindowSystemBackend* asked,
                                              WindowSystemTable table);

struct DisplayVerdict {
  bool usable = false;
  std::string error;  // one line, when not usable
  std::string note;   // one line to say once, when usable (a Wayland session with XWayland)
};

// Whether the program can run: its own windows are X11 windows (on XWayland in a Wayland
// session), so it needs an X11 display that opened. `displayOpened` is the result of connecting
// to `env.display` (false when it is empty). The note says that only X11 windows are placed when
// the way chosen places X11 windows only in a Wayland session.
DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened, bool x11WindowsOnly = true);

}  // namespace tarvik
