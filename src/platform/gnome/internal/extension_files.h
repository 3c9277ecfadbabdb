// Where GNOME Shell looks for extensions: the user's directory ($XDG_DATA_HOME, else
// ~/.local/share) and the system's ($XDG_DATA_DIRS, else /usr/local/share and /usr/share), each
// with gnome-shell/extensions/<uuid>/ beneath. The Shell reads these directories once, when it
// starts: an extension installed afterwards is there on disk but unknown to the Shell until the
// next login.
#pragma once

#include <string>

namespace tarvik {

// Whether the extension `uuid` lies in one of those directories (its metadata.json there).
bool ExtensionFilesPresent(const std::string& uuid);

}  // namespace tarvik
