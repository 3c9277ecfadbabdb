#include "platform/gnome/internal/extension_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace tarvik {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The data directories, the user's first; relative entries are not valid there and are skipped.
std::vector<std::string> DataDirectories() {
  std::vector<std::string> dirs;
  std::string user = Env("XDG_DATA_HOME");
  if (user.empty() || user.front() != '/') {
    const std::string home = Env("HOME");
    user = home.empty() ? std::string() : home + "/.local/share";
  }
  if (!user.empty()) dirs.push_back(user);
  std::string system = Env("XDG_DATA_DIRS");
  if (system.empty()) system = "/usr/local/share:/usr/share";
  std::istringstream in(system);
  for (std::string dir; std::getline(in, dir, ':');) {
    if (!dir.empty() && dir.front() == '/') dirs.push_back(dir);
  }
  return dirs;
}

}  // namespace

bool ExtensionFilesPresent(const std::string& uuid) {
  // A uuid that could step out of the directory names none.
  if (uuid.empty() || uuid.find('/') != std::string::npos || uuid == "." || uuid == "..") return false;
  for (const std::string& dir : DataDirectories()) {
    struct stat info {};
    const std::string metadata = dir + "/gnome-shell/extensions/" + uuid + "/metadata.json";
    if (::stat(metadata.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  }
  return false;
}

}  // namespace tarvik
