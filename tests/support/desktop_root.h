// Where a test's compositor runs: on this machine, or in the disk root of another Debian
// generation (scripts/debian-root.sh) when the suite runs that generation. The run names the root
// in TARVIK_TEST_ROOT and the directories the compositor must see at their own paths (the build
// tree, whose files it reads by path) in TARVIK_TEST_ROOT_BINDS, separated by ':'. The program
// and the test clients stay this machine's; only the compositor and its helpers run in the root.
#pragma once

#include <string>
#include <vector>

namespace tarvik::testing {

// The root's directory; empty when the compositor is this machine's own.
std::string DesktopRoot();

// `path` of the compositor's system as this machine sees it (the root's copy of /usr/bin/x).
std::string InDesktopSystem(const std::string& path);

// `argv` as it runs in the compositor's system: unchanged on this machine; in a root, through
// scripts/in-root.sh with /proc, /sys, /dev and `binds` (and TARVIK_TEST_ROOT_BINDS) at their
// own paths, so that sockets and files under them are shared with this machine.
std::vector<std::string> InDesktopSystem(std::vector<std::string> argv, const std::vector<std::string>& binds);

// A session bus configuration that listens in `dir` (a directory the host sees as the root does),
// written to `file`: the Debian 13 bus daemon listens on a file socket where Debian 12's made an
// abstract one, and a file socket in the root's own /tmp could not be reached from here.
void WriteSessionBusConfig(const std::string& file, const std::string& dir);

}  // namespace tarvik::testing
