/*
 * Finds the program's directory and the user's configuration directory, then decides from the two
 * whether the program runs from an installed tree or out of its own directory. The environment is
 * read anew at each call, and nothing is created here.
 */
#include "platform/program_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/files.h"

namespace tarvik {

std::string ProgramDirectory() {
  std::error_code error;
  const auto exe = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return WithTrailingSlash(std::filesystem::current_path(error).string());
  return WithTrailingSlash(exe.parent_path().string());
}

std::string UserConfigDirectory() {
  // A relative or empty value is passed over and the home directory is used instead.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    return WithTrailingSlash(config) + "tarvik/";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw != nullptr ? pw->pw_dir : "/tmp";
  }
  return WithTrailingSlash(home) + ".config/tarvik/";
}

std::string WindowsDirectory() {
  if (const char* windir = std::getenv("WINDIR"); windir != nullptr && *windir != '\0') {
    return WithTrailingSlash(windir);
  }
  return UserConfigDirectory();
}

ProgramLayout DecideProgramLayout(const std::string& programDir, const std::string& userConfigDir) {
  // "/usr/bin/" becomes "/usr/bin"; with the slash left on, filename() would be empty and never
  // equal "bin".
  const std::filesystem::path dir = std::filesystem::path(programDir).parent_path();  // without the "/"
  if (dir.filename() == "bin") {
    const std::filesystem::path shipped = dir.parent_path() / "share" / "tarvik32";
    std::error_code error;
    // The name "bin" alone is not enough: without share/tarvik32 beside it, the program's own
    // directory serves.
    if (std::filesystem::is_directory(shipped, error)) {
      // The user's directory stands ahead of the shipped one in the list.
      return ProgramLayout{true, userConfigDir, {userConfigDir, WithTrailingSlash(shipped.string())}};
    }
  }
  return ProgramLayout{false, programDir, {programDir}};
}

ProgramLayout CurrentProgramLayout() { return DecideProgramLayout(ProgramDirectory(), UserConfigDirectory()); }

}  // namespace tarvik
