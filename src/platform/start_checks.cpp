/*
 * Decides before any window opens whether the program should print information, run, or stop with
 * a reason. The functions keep no state and print nothing: they return texts and verdicts for the
 * caller to act on. The environment is read only in FromProcess(), so CheckDisplay() depends on
 * its arguments alone.
 */
#include "platform/start_checks.h"

#include <cstdlib>
#include <string_view>

namespace tarvik {
namespace {

// An unset variable and an empty one both give "", so the checks below treat them alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The text with control characters shown as "?", so that a message stays one line.
std::string Printable(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE3 would be negative there,
    // count as below 0x20 and be replaced.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// Either sign is enough, as a session may set only one of the two variables.
bool IsWayland(const DisplayEnvironment& env) { return !env.waylandDisplay.empty() || env.sessionType == "wayland"; }

}  // namespace

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
  // Starts after the program name and compares whole arguments: "--version --help" gives Version,
  // and "--help=1" matches nothing.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return InfoRequest::Help;
    if (arg == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

std::string VersionText() { return "Tarvik 32 Ver 2.5\n"; }

std::string UsageText(const ProgramLayout& layout, const std::string& windowsDir) {
  std::string shipped;
  // Joins the directories with commas: "/a" and "/b" become "/a, /b".
  for (const std::string& dir : layout.shippedFileDirs) shipped += (shipped.empty() ? "" : ", ") + dir;
  return "使い方: tarvik32 [/f=N] [/s]\n"
         "Usage: tarvik32 [/f=N] [/s]\n"
         "  /f=N       設定 N (1～9) で起動し、次回の起動もその設定で行う\n"
         "             start with settings set N (1 to 9) and keep it for later starts\n"
         "  /s         起動時ｱｲｺﾝ化 が有効でも、通常の状態で起動する\n"
         "             start in the normal state even when minimise at start is on\n"
         "  --help     この説明を表示して終了する / print this help and exit\n"
         "  --version  バージョンを表示して終了する / print the version and exit\n"
         "設定ファイル / set files (TARVIK_1.INI .. TARVIK_9.INI): " + layout.userFilesDir + "\n"
         "WIN.INI [Tarvik]: " + windowsDir + "\n"
         "説明書・時報 / documents, chime: " + shipped + "\n"
         "X11 が必要です / needs an X11 display with an EWMH window manager\n";
}

DisplayEnvironment DisplayEnvironment::FromProcess() {
  return DisplayEnvironment{Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_SESSION_TYPE")};
}

DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened) {
  DisplayVerdict verdict;
  // Tested before displayOpened, which is false here too; otherwise the message would blame a
  // display with an empty name.
  if (env.display.empty()) {
    verdict.error = IsWayland(env)
                        ? "tarvik32: this Wayland session has no X11 display (XWayland): other programs' windows "
                          "can only be placed on X11"
                        : "tarvik32: no X display (DISPLAY is not set): the program needs an X11 session";
    return verdict;
  }
  if (!displayOpened) {
    verdict.error = "tarvik32: cannot open the X display \"" + Printable(env.display) + "\": the program needs a running X11 session";
    return verdict;
  }
  verdict.usable = true;
  // XWayland is no obstacle to running, so this only adds a note and leaves the verdict usable.
  if (IsWayland(env)) {
    verdict.note = "tarvik32: Wayland session: running on X11 (XWayland); only X11 windows can be placed";
  }
  return verdict;
}

}  // namespace tarvik
