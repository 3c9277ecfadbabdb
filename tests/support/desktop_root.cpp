/*
 * Translates paths and command lines into the system the compositor runs in, and writes the
 * configuration for a bus that can be reached from both sides. Both overloads of InDesktopSystem()
 * ask DesktopRoot(), which reads the environment at each call; an empty root makes them return
 * their input unchanged.
 */
#include "support/desktop_root.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvik::testing {

std::string DesktopRoot() {
  const char* root = std::getenv("TARVIK_TEST_ROOT");
  return root != nullptr ? root : "";
}

// The two are simply joined, so `path` must begin with '/': "/srv/r" and "/usr/bin/x" give
// "/srv/r/usr/bin/x".
std::string InDesktopSystem(const std::string& path) { return DesktopRoot() + path; }

std::vector<std::string> InDesktopSystem(std::vector<std::string> argv, const std::vector<std::string>& binds) {
  const std::string root = DesktopRoot();
  if (root.empty()) return argv;
  std::vector<std::string> all = binds;
  if (const char* more = std::getenv("TARVIK_TEST_ROOT_BINDS")) {
    std::istringstream in(more);
    for (std::string dir; std::getline(in, dir, ':');) {
      if (!dir.empty()) all.push_back(dir);
    }
  }
  // For root /r, one bind /b and the command "x -y" the result is: script, /r, --bind, /b, --, x,
  // -y. The "--" sets the command's own options apart from the script's.
  std::vector<std::string> command{TARVIK_IN_ROOT_SCRIPT, root};
  for (const std::string& dir : all) {
    command.push_back("--bind");
    command.push_back(dir);
  }
  command.push_back("--");
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

// `dir` goes into the XML without escaping. With unix:dir= the daemon picks the socket's name
// itself, so the full address is known only once it runs.
void WriteSessionBusConfig(const std::string& file, const std::string& dir) {
  std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <keep_umask/>\n"
                         "  <listen>unix:dir="
                      << dir
                      << "</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <standard_session_servicedirs/>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n";
}

}  // namespace tarvik::testing
