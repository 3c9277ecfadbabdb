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

std::string WindowsDirectory() {
  if (const char* windir = std::getenv("WINDIR"); windir != nullptr && *windir != '\0') {
    return WithTrailingSlash(windir);
  }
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

}  // namespace tarvik
