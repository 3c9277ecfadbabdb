// What the program tells the user while its GNOME Shell extension does not place the windows:
// one line for each state the extension can be in, read from what GNOME Shell says of it
// (org.gnome.Shell.Extensions.GetExtensionInfo) and what lies in its directories.
#pragma once

#include <optional>
#include <string>

namespace tarvik {

// GNOME Shell's numbers for an extension's state (the same from 43 to 51).
enum class ShellExtensionState {
  Enabled = 1,
  Disabled = 2,
  Error = 3,
  OutOfDate = 4,
  Downloading = 5,
  Initialized = 6,
  Disabling = 7,
  Enabling = 8,
  Uninstalled = 99,
};

// What GNOME Shell says of the extension's form it loads.
struct ShellExtensionReport {
  // False: the Shell answered but does not know the extension (not installed, or installed
  // after the Shell started); nullopt: no Shell answered.
  std::optional<bool> known;
  int state = 0;
  // The text of an error (state Error), as the Shell gives it: outside input.
  std::string error;
};

enum class ExtensionAdviceKind { NotInstalled, NeedsLogin, NotEnabled, OutOfDate, Failed, Silent };

struct ExtensionAdvice {
  ExtensionAdviceKind kind = ExtensionAdviceKind::NotInstalled;
  std::string line;  // the whole line, naming the uuid (and the error's text)
  // GNOME Shell can enable it on the user's word (EnableExtension).
  bool enableOffered = false;
};

// The advice for an extension `uuid` that does not answer; `filesPresent` tells whether it lies
// in GNOME Shell's extension directories.
ExtensionAdvice AdviseOnExtension(const ShellExtensionReport& report, bool filesPresent, const std::string& uuid);

// An error text from the Shell made fit for one line: control characters as blanks, at most
// 300 bytes of UTF-8 (cut at a character's start).
std::string OneLineError(const std::string& error);

}  // namespace tarvik
