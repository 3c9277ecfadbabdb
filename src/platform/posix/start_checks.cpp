#include "platform/posix/start_checks.h"

#include <cstdlib>
#include <string_view>

#include "resources/texts.h"

namespace tarvik {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The text with control characters shown as "?", so that a message stays one line.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

bool IsWayland(const DisplayEnvironment& env) { return !env.waylandDisplay.empty() || env.sessionType == "wayland"; }

constexpr std::string_view kWindowSystemSwitch = "--window-system=";

// The compositors the program places windows through, each found by its name on the session bus.
struct Compositor {
  std::string_view option;
  WindowSystemKind kind;
  const char* busName;
};
constexpr Compositor kCompositors[] = {
    {"kwin", WindowSystemKind::KWin, "org.kde.KWin"},
    {"gnome", WindowSystemKind::Gnome, "org.gnome.Shell"},
};

}  // namespace

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return InfoRequest::Help;
    if (arg == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

std::string VersionText() { return texts::kVersionLine; }

std::string UsageText(const ProgramLayout& layout, const std::string& windowsDir) {
  std::string shipped;
  for (const std::string& dir : layout.shippedFileDirs) shipped += (shipped.empty() ? "" : ", ") + dir;
  const std::string state =
      layout.userStateDir.empty() ? std::string() : texts::kUsageRecoveryFallback + layout.userStateDir + "\n";
  return std::string(texts::kUsage) + texts::kUsageSetFiles + layout.userFilesDir + "\n" + texts::kUsageProfile +
         windowsDir + "\n" + texts::kUsageShippedFiles + shipped + "\n" + state + texts::kUsageNeedsX11;
}

bool IsWindowSystemOption(std::string_view arg) { return arg.substr(0, kWindowSystemSwitch.size()) == kWindowSystemSwitch; }

WindowSystemOption FindWindowSystemOption(int argc, const char* const* argv) {
  WindowSystemOption found;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!IsWindowSystemOption(arg)) continue;
    const std::string_view name = arg.substr(kWindowSystemSwitch.size());
    found = WindowSystemOption{};
    if (name == "x11") {
      found.kind = WindowSystemKind::X11;
      continue;
    }
    for (const Compositor& c : kCompositors) {
      if (name == c.option) found.kind = c.kind;
    }
    if (!found.kind) {
      found.error = texts::kUnknownWindowSystemBefore + Printable(std::string(name)) + texts::kUnknownWindowSystemAfter;
    }
  }
  return found;
}

WindowSystemKind ChooseWindowSystem(const DisplayEnvironment& env, std::optional<WindowSystemKind> asked,
                                    const std::function<bool(const std::string& busName)>& busHasName) {
  if (asked) return *asked;
  if (!IsWayland(env)) return WindowSystemKind::X11;
  for (const Compositor& c : kCompositors) {
    if (busHasName(c.busName)) return c.kind;
  }
  return WindowSystemKind::X11;
}

DisplayEnvironment DisplayEnvironment::FromProcess() {
  return DisplayEnvironment{Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_SESSION_TYPE")};
}

DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened, WindowSystemKind kind) {
  DisplayVerdict verdict;
  if (env.display.empty()) {
    verdict.error = IsWayland(env) ? texts::kWaylandWithoutX11 : texts::kNoDisplay;
    return verdict;
  }
  if (!displayOpened) {
    verdict.error = texts::kDisplayNotOpenedBefore + Printable(env.display) + texts::kDisplayNotOpenedAfter;
    return verdict;
  }
  verdict.usable = true;
  if (IsWayland(env) && kind == WindowSystemKind::X11) {
    verdict.note = texts::kWaylandOnX11;
  }
  return verdict;
}

}  // namespace tarvik
