// A problem the program tells the user of (the window system's script or extension, the session
// bus, edits it could not keep): each problem is a topic, and its state is the line said last.
#pragma once

#include <functional>
#include <string>

namespace tarvik {

enum class NoticeTopic {
  WindowSystem,    // what the session lets the program place
  KWinScript,      // the program's script in KWin
  GnomeExtension,  // the program's GNOME Shell extension
  BusName,         // the program's name on the session bus
  InstanceGuard,   // the single-instance guard
  UnsavedEdits,    // edits that could not be kept when the program was ended from outside
  Sway,            // the connection to sway and its answers to the program's commands
  Pointer,         // the pointer's place, which some window systems do not tell
};

struct Notice {
  NoticeTopic topic = NoticeTopic::WindowSystem;
  // The whole line, as stderr shows it ("tarvik32: ...").
  std::string line;
  // The problem is over (the line says so): the notice leaves the list the program shows.
  bool solved = false;
};

// Where the layers and the start-up report what goes wrong.
using NoticeSink = std::function<void(const Notice&)>;

}  // namespace tarvik
