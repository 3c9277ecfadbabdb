/*
 * Turns the Shell's report on the extension, and whether its files are on disk, into one line of
 * advice. Without a report that knows the extension, the files decide; otherwise the reported
 * state picks kind and text. An error's text goes through OneLineError first, so the advice stays
 * on one line.
 */
#include "platform/gnome/extension_advice.h"

#include "resources/texts.h"

namespace tarvik {

std::string OneLineError(const std::string& error) {
  constexpr std::size_t kLimit = 300;
  std::string line;
  for (const char c : error) {
    // Where plain char is signed, UTF-8 bytes from 0x80 up would be negative, pass the < 0x20 test
    // and be blanked.
    const auto u = static_cast<unsigned char>(c);
    line += (u < 0x20 || u == 0x7f) ? ' ' : c;
  }
  if (line.size() > kLimit) {
    // If a three-byte character starts at byte 299, byte 300 is a continuation byte, so the cut
    // steps back to 299 and drops that character whole.
    std::size_t cut = kLimit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut) + "...";
  }
  return line;
}

ExtensionAdvice AdviseOnExtension(const ShellExtensionReport& report, bool filesPresent, const std::string& uuid) {
  ExtensionAdvice advice;
  const auto say = [&](ExtensionAdviceKind kind, const char* text, const std::string& error = {}) {
    advice.kind = kind;
    advice.line = texts::NamingExtension(text, uuid, error);
  };
  if (report.known != true) {
    // Unknown to the Shell: on disk it waits for a new login. Without a Shell that answers, what
    // lies on disk is all there is to go by.
    if (filesPresent && report.known == false) {
      say(ExtensionAdviceKind::NeedsLogin, texts::kGnomeExtensionNeedsLogin);
    } else if (filesPresent) {
      say(ExtensionAdviceKind::NotEnabled, texts::kGnomeExtensionNotEnabled);
    } else {
      say(ExtensionAdviceKind::NotInstalled, texts::kGnomeExtensionNotInstalled);
    }
    return advice;
  }
  switch (static_cast<ShellExtensionState>(report.state)) {
    case ShellExtensionState::Error:
      say(ExtensionAdviceKind::Failed, texts::kGnomeExtensionFailed,
          report.error.empty() ? std::string("(no reason given)") : OneLineError(report.error));
      break;
    case ShellExtensionState::OutOfDate:
      say(ExtensionAdviceKind::OutOfDate, texts::kGnomeExtensionOutOfDate);
      break;
    case ShellExtensionState::Enabled:
    case ShellExtensionState::Enabling:
      say(ExtensionAdviceKind::Silent, texts::kGnomeExtensionSilent);
      break;
    case ShellExtensionState::Uninstalled:
      say(ExtensionAdviceKind::NotInstalled, texts::kGnomeExtensionNotInstalled);
      break;
    default:
      // Disabled, initialised (never enabled) and anything newer: the user enables it.
      say(ExtensionAdviceKind::NotEnabled, texts::kGnomeExtensionNotEnabled);
      // Set only here, where the Shell answered and knows the extension; NotEnabled without an
      // answering Shell leaves it false.
      advice.enableOffered = true;
      break;
  }
  return advice;
}

}  // namespace tarvik
