/*
 * Handles what the program settles from its arguments and environment as it starts: requests for
 * information, the choice of window system, and whether the display can be used. The option
 * finders each scan argv on their own and share the two switch prefixes. Names and titles in the
 * texts come from the table passed in, so help and error messages list the same entries that a
 * choice is matched against. ChooseWindowSystem takes the backend found by FindWindowSystemOption,
 * or null to let the session decide. Failures are returned as text; nothing here prints or exits.
 */
#include "platform/posix/start_checks.h"

#include <cstdlib>
#include <string_view>

#include "resources/texts.h"

namespace tarvik {
namespace {

// An unset variable and an empty one both come back as an empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The text with control characters shown as "?", so that a message stays one line.
std::string Printable(std::string text) {
  for (char& c : text) {
    // The cast keeps bytes of 0x80 and above, as in UTF-8 text, from comparing as negative and
    // turning into "?" where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

constexpr std::string_view kWindowSystemSwitch = "--window-system=";
constexpr std::string_view kOutputSwitch = "--output=";

// The entries' names or titles, each after the one before with `between`.
std::string Joined(WindowSystemTable table, std::string_view WindowSystemBackend::*part, std::string_view between) {
  std::string joined;
  for (const WindowSystemBackend* b : table) {
    if (!joined.empty()) joined += between;
    joined += b->*part;
  }
  return joined;
}

// "x11|kwin|gnome"
std::string Names(WindowSystemTable table) { return Joined(table, &WindowSystemBackend::name, "|"); }

}  // namespace

// The first of the two switches on the command line wins: "--version --help" gives Version. The
// scan starts at 1 because argv[0] is the program's name.
InfoRequest FindInfoRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return InfoRequest::Help;
    if (arg == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

std::string VersionText() { return texts::kVersionLine; }

std::string UsageText(const ProgramLayout& layout, const std::string& windowsDir, WindowSystemTable table) {
  std::string shipped;
  for (const std::string& dir : layout.shippedFileDirs) shipped += (shipped.empty() ? "" : ", ") + dir;
  const std::string state =
      layout.userStateDir.empty() ? std::string() : texts::kUsageRecoveryFallback + layout.userStateDir + "\n";
  // Each way of placing windows on a line of its own, the last one ending the sentence.
  std::string ways;
  for (std::size_t i = 0; i < table.size(); ++i) {
    ways += "  " + std::string(table[i]->description) + (i + 1 < table.size() ? ",\n" : ".\n");
  }
  return texts::kUsageBefore + Names(table) + texts::kUsageAfter + texts::kUsageSetFiles + layout.userFilesDir + "\n" +
         texts::kUsageProfile + windowsDir + "\n" + texts::kUsageShippedFiles + shipped + "\n" + state +
         texts::kUsageNeedsBefore + Joined(table, &WindowSystemBackend::shortTitle, texts::kUsageNeedsOr) +
         texts::kUsageNeedsAfter + ways + texts::kUsageOwnWindows;
}

bool IsWindowSystemOption(std::string_view arg) {
  // substr stops at the end of a shorter argument, so "--out" is compared as it is and does not
  // match.
  return arg.substr(0, kWindowSystemSwitch.size()) == kWindowSystemSwitch ||
         arg.substr(0, kOutputSwitch.size()) == kOutputSwitch;
}

// The last such option wins, and "--output=" with nothing after it clears an earlier one, giving
// the same empty result as no option.
std::string FindOutputOption(int argc, const char* const* argv) {
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kOutputSwitch.size()) == kOutputSwitch) output = arg.substr(kOutputSwitch.size());
  }
  return output;
}

WindowSystemOption FindWindowSystemOption(int argc, const char* const* argv, WindowSystemTable table) {
  WindowSystemOption found;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kWindowSystemSwitch.size()) != kWindowSystemSwitch) continue;
    const std::string_view name = arg.substr(kWindowSystemSwitch.size());
    // Starts afresh for each option, so the last one decides alone: a valid name after an unknown
    // one clears the error, and an unknown name after a valid one drops the backend.
    found = WindowSystemOption{};
    for (const WindowSystemBackend* b : table) {
      if (name == b->name) found.backend = b;
    }
    if (found.backend == nullptr) {
      found.error = texts::kUnknownWindowSystemBefore + Printable(std::string(name)) + texts::kUnknownWindowSystemMiddle +
                    Names(table) + texts::kUnknownWindowSystemAfter;
    }
  }
  return found;
}

// A backend that was asked for is taken even when it does not recognise the session. Otherwise the
// table's order is the order of preference, and its first entry serves when none recognises the
// session, so the table must not be empty.
const WindowSystemBackend& ChooseWindowSystem(const SessionFacts& session, const WindowSystemBackend* asked,
                                              WindowSystemTable table) {
  if (asked != nullptr) return *asked;
  for (const WindowSystemBackend* b : table) {
    if (b->recognises(session)) return *b;
  }
  return *table.front();
}

std::string ProcessVariable(const std::string& name) { return Env(name.c_str()); }

DisplayEnvironment ProcessDisplayEnvironment() {
  return DisplayEnvironment{Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_SESSION_TYPE")};
}

// An empty display name is tested first, so displayOpened matters only when there was a name to
// open. The note comes on top of a usable verdict and does not stop the start.
DisplayVerdict CheckDisplay(const DisplayEnvironment& env, bool displayOpened, bool x11WindowsOnly) {
  DisplayVerdict verdict;
  if (env.display.empty()) {
    verdict.error = env.Wayland() ? texts::kWaylandWithoutX11 : texts::kNoDisplay;
    return verdict;
  }
  if (!displayOpened) {
    verdict.error = texts::kDisplayNotOpenedBefore + Printable(env.display) + texts::kDisplayNotOpenedAfter;
    return verdict;
  }
  verdict.usable = true;
  if (env.Wayland() && x11WindowsOnly) {
    verdict.note = texts::kWaylandOnX11;
  }
  return verdict;
}

}  // namespace tarvik
