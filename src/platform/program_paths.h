// Where the program keeps its files.
#pragma once

#include <string>

namespace tarvik {

// The directory of the running program file (symbolic links resolved), ending in "/".
std::string ProgramDirectory();

// The environment variable WINDIR with "/" appended when it is set; otherwise
// $XDG_CONFIG_HOME/tarvik/ (~/.config/tarvik/ when XDG_CONFIG_HOME is unset). The profile
// WIN.INI lies there; the directory is created on the first write.
std::string WindowsDirectory();

}  // namespace tarvik
