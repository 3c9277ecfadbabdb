// What the program checks before it opens a window: the informational switches --help and
// --version, and whether the session gives it an X11 display to work on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/program_layout.h"

namespace tarvik {

enum class InfoRequest { None, Help, Version };

// --help or --version given as an argument of their own (the first one wins). Every other
// argument is left to the program's own command line rules.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// "Tarvik 32 Ver 2.5" and a line end.
std::string VersionText();

// The short usage, in Japanese and English lines, naming the directories where this installation
// keeps its files.
std::string UsageText(const ProgramLayout& layout, const std::string& windowsDir);

// The session as the environment describes it.
struct DisplayEnvironment {
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string sessionType;     // XDG_SESSION_TYPE
  static DisplayEnvironment FromProcess();
};

// What places the other programs' windows: the X11 layer, or a compositor's own way.
enum class WindowSystemKind { X11, KWin, Gnome };

// --window-system=NAME, the last one given: the kind it names, or `error` (one line) for a name
// that names none. Neither when the option is absent.
struct WindowSystemOption {
  std::optional<WindowSystemKind> kind;
  std::string error;
};
WindowSystemOption FindWindowSystemOption(int argc, const char* const* argv);
// Whether `arg` is the option above (the program's own command-line rules leave it out).
bool IsWindowSystemOption(std::string_view arg);

// The window system for this session: the one asked for, else in a Wayland session the
// compositor whose name is on the session bus (`busHasName`), else X11.
WindowSystemKind ChooseWindowSystem(const DisplayEnvironment& env, std::optional<WindowSystemKind> asked,
                                    const std::function<bool(const std::string& busName)>& busHasName);

struct DisplayVerdict {
  bool usable = false;
  std::string error;  // one line, when not usable
  std::string note;   // one line to say once, when usable (a Wayland session with XWayland)
};

// Whether the program can run: its own windows are X11 windows (on XWayland in a Wayland
// session), so it needs an X11 display that opened. `displayOpened` is the result of connecting
// to `env.display` (false when it is empty). The note says that only X11 windows are placed when
// the X11 layer places them in a Wayland session.
DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened,
                            WindowSystemKind kind = WindowSystemKind::X11);

}  // namespace tarvik
