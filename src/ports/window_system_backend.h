// A way of placing other programs' windows, as one entry of the program's table of them: its
// name, how it recognises its session, and how it is made. Each entry lies beside its layer;
// the program goes through the table and never asks which entry runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/notice.h"
#include "core/text.h"
#include "ports/window_system.h"

namespace tarvik {

// The session as the environment describes it.
struct DisplayEnvironment {
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string sessionType;     // XDG_SESSION_TYPE
  bool Wayland() const { return !waylandDisplay.empty() || sessionType == "wayland"; }
};

// What an entry recognises its session by: the environment, and the names on the session bus.
struct SessionFacts {
  DisplayEnvironment env;
  std::function<bool(const std::string& busName)> busHasName;
  // Another variable of the session's environment (a compositor's socket); empty when unset.
  std::function<std::string(const std::string& name)> variable;
};

// A question for the user that a layer has once the main window is there; asked in a box.
struct UserOffer {
  std::function<Text()> question;
  Text title;
  // Whether the question still stands when its box is due.
  std::function<bool()> stillOpen;
  // The user said yes.
  std::function<void()> accepted;
};

// What the program hands an entry that it makes.
struct BackendContext {
  // The X11 layer: the program's own windows, and those of XWayland.
  WindowSystem& x11;
  // The path of a file the program ships as code of its own (a script another program runs).
  std::function<std::string(const std::string& name)> programFile;
  // Where the layer reports a problem, in one line.
  NoticeSink tell;
  // Another instance of the program runs on this display: what only one may hold (a script in
  // the compositor, the program's bus name) is that instance's.
  bool anotherInstance = false;
  // Puts a question to the user once the main window is there.
  std::function<void(UserOffer)> offer;
  // The output the user named as the screen (--output=NAME), for a window system that has no
  // primary monitor; empty: the window system's first.
  std::string output;
};

struct WindowSystemBackend {
  // --window-system=NAME
  std::string_view name;
  // How --help names it, in the Japanese line and in its own English line.
  std::string_view shortTitle;
  std::string_view description;
  // It places X11 windows only: a Wayland session is told so.
  bool x11WindowsOnly = false;
  // Whether the session is this entry's, when nobody chose one.
  bool (*recognises)(const SessionFacts& session) = nullptr;
  // The layer the rules place windows through; nullptr: the X11 layer places them (this is the
  // X11 entry, or the entry's own way cannot be had now).
  std::unique_ptr<WindowSystem> (*make)(BackendContext& context) = nullptr;
};

}  // namespace tarvik
