/*
 * Works out the directories the program uses, from its own executable and from the environment.
 * DecideProgramLayout chooses between the installed layout and the one beside the program, looking
 * at nothing but its arguments and whether the shipped directory exists. CurrentProgramLayout
 * feeds it this process's values and adds the state directory.
 */
#include "platform/posix/program_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ports/files.h"

namespace tarvik {

std::string ProgramDirectory() {
  std::error_code error;
  const auto exe = std::filesystem::canonical("/proc/self/exe", error);
  // Without a readable link to the executable, the current directory stands in for the program's.
  if (error) return WithTrailingSlash(std::filesystem::current_path(error).string());
  return WithTrailingSlash(exe.parent_path().string());
}

namespace {

// $`variable`/tarvik/, or ~/`inHome`tarvik/ when the variable is unset or not an absolute path.
std::string XdgDirectory(const char* variable, const char* inHome) {
  if (const char* dir = std::getenv(variable); dir != nullptr && *dir == '/') return WithTrailingSlash(dir) + "tarvik/";
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; the user database is asked next, and /tmp is the last resort.
  if (home == nullptr || *home == '\0') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw != nullptr ? pw->pw_dir : "/tmp";
  }
  return WithTrailingSlash(home) + inHome + "tarvik/";
}

}  // namespace

std::string UserConfigDirectory() { return XdgDirectory("XDG_CONFIG_HOME", ".config/"); }

std::string UserStateDirectory() { return XdgDirectory("XDG_STATE_HOME", ".local/state/"); }

std::string WindowsDirectory() {
  if (const char* windir = std::getenv("WINDIR"); windir != nullptr && *windir != '\0') {
    return WithTrailingSlash(windir);
  }
  return UserConfigDirectory();
}

ProgramLayout DecideProgramLayout(const std::string& programDir, const std::string& userConfigDir) {
  // Relies on the ending slash: "/usr/bin/" gives "/usr/bin", whose filename is "bin", while
  // "/usr/bin" would give "/usr" and never match.
  const std::filesystem::path dir = std::filesystem::path(programDir).parent_path();  // without the "/"
  if (dir.filename() == "bin") {
    const std::filesystem::path shipped = dir.parent_path() / "share" / "tarvik32";
    std::error_code error;
    if (std::filesystem::is_directory(shipped, error)) {
      const std::string shippedDir = WithTrailingSlash(shipped.string());
      // The order matters: the user's directory comes first, so a file there is found before the
      // shipped one.
      return ProgramLayout{true, userConfigDir, {userConfigDir, shippedDir}, {}, shippedDir};
    }
  }
  return ProgramLayout{false, programDir, {programDir}, {}, programDir};
}

ProgramLayout CurrentProgramLayout() {
  ProgramLayout layout = DecideProgramLayout(ProgramDirectory(), UserConfigDirectory());
  layout.userStateDir = UserStateDirectory();
  return layout;
}

}  // namespace tarvik
