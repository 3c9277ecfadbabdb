// What the program checks before it opens a window: the informational switches --help and
// --version, and whether the session gives it an X11 display to work on.
#pragma once

#include <string>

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

struct DisplayVerdict {
  bool usable = false;
  std::string error;  // one line, when not usable
  std::string note;   // one line to say once, when usable (a Wayland session with XWayland)
};

// Whether the program can run: it places X11 windows, so it needs an X11 display that opened.
// `displayOpened` is the result of connecting to `env.display` (false when it is empty).
DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened);

}  // namespace tarvik
