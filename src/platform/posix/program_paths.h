// Where the program keeps its files.
#pragma once

#include <string>

#include "core/program_layout.h"

namespace tarvik {

// The directory of the running program file (symbolic links resolved), ending in "/".
std::string ProgramDirectory();

// $XDG_CONFIG_HOME/tarvik/ (~/.config/tarvik/ when XDG_CONFIG_HOME is unset or not absolute).
std::string UserConfigDirectory();

// $XDG_STATE_HOME/tarvik/ (~/.local/state/tarvik/ when XDG_STATE_HOME is unset or not absolute):
// the user's own place for what the program keeps for itself when its other places cannot take it.
std::string UserStateDirectory();

// The environment variable WINDIR with "/" appended when it is set; otherwise
// UserConfigDirectory(). The profile WIN.INI lies there; the directory is created on the first
// write.
std::string WindowsDirectory();

// The one decision where the program's files lie. A program in a "bin/" directory with a sibling
// "share/tarvik32/" is installed: the user's files live in `userConfigDir`, and shipped files are
// looked up there first, then in "share/tarvik32/". Anywhere else (a build tree, a portable
// folder) everything lies in `programDir`. Both directories end in "/".
ProgramLayout DecideProgramLayout(const std::string& programDir, const std::string& userConfigDir);

// The layout of this process: DecideProgramLayout(ProgramDirectory(), UserConfigDirectory()), with
// UserStateDirectory() as its state directory.
ProgramLayout CurrentProgramLayout();

}  // namespace tarvik
