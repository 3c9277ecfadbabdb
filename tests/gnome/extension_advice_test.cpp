// What the user is told for each state GNOME Shell reports of the extension: a line of its own for
// each, with the steps in the order that works, and the offer to enable it only where the Shell
// can do that.
#include "platform/gnome/extension_advice.h"

#include <gtest/gtest.h>

#include "resources/texts.h"

namespace tarvik {
namespace {

constexpr char kUuid[] = "tarvik32-gnome45@example.org";

TEST(ExtensionAdvice, EachStateHasItsOwnLineAndOnlyADisabledOneIsOffered) {
  using K = ExtensionAdviceKind;
  const struct {
    const char* name;
    ShellExtensionReport report;
    bool files;
    K kind;
    const char* text;
    bool offered;
  } cases[] = {
      {"not installed", {false, 0, ""}, false, K::NotInstalled, texts::kGnomeExtensionNotInstalled, false},
      {"installed during the session", {false, 0, ""}, true, K::NeedsLogin, texts::kGnomeExtensionNeedsLogin, false},
      {"disabled", {true, 2, ""}, true, K::NotEnabled, texts::kGnomeExtensionNotEnabled, true},
      {"never enabled", {true, 6, ""}, true, K::NotEnabled, texts::kGnomeExtensionNotEnabled, true},
      {"out of date", {true, 4, ""}, true, K::OutOfDate, texts::kGnomeExtensionOutOfDate, false},
      {"enabled, not on the bus", {true, 1, ""}, true, K::Silent, texts::kGnomeExtensionSilent, false},
      {"no Shell answers, files there", {std::nullopt, 0, ""}, true, K::NotEnabled, texts::kGnomeExtensionNotEnabled, false},
      {"no Shell answers, no files", {std::nullopt, 0, ""}, false, K::NotInstalled, texts::kGnomeExtensionNotInstalled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtensionAdvice a = AdviseOnExtension(c.report, c.files, kUuid);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.line, texts::NamingExtension(c.text, kUuid));
    EXPECT_EQ(a.enableOffered, c.offered);
    EXPECT_EQ(a.line.find("@"), a.line.find("@example.org")) << a.line;
  }
  // A new login comes before the enabling, which fails until then.
  const std::string login = AdviseOnExtension({false, 0, ""}, true, kUuid).line;
  EXPECT_LT(login.find("log out and in again"), login.find("gnome-extensions enable"));
  const std::string install = AdviseOnExtension({false, 0, ""}, false, kUuid).line;
  EXPECT_LT(install.find("install the package"), install.find("log out and in again"));
  EXPECT_LT(install.find("log out and in again"), install.find("gnome-extensions enable"));
}

// An error's text comes from the Shell: it is shown in one line of bounded length, whole
// characters only, and says so when the Shell gave none.
TEST(ExtensionAdvice, AnErrorShowsItsTextOnOneLine) {
  const ExtensionAdvice a = AdviseOnExtension({true, 3, "TypeError: x is null\n  at enable"}, true, kUuid);
  EXPECT_EQ(a.kind, ExtensionAdviceKind::Failed);
  EXPECT_NE(a.line.find("failed in GNOME Shell: TypeError: x is null   at enable;"), std::string::npos) << a.line;
  EXPECT_FALSE(a.enableOffered);
  EXPECT_NE(AdviseOnExtension({true, 3, ""}, true, kUuid).line.find("(no reason given)"), std::string::npos);
  std::string longError;
  for (int i = 0; i < 200; ++i) longError += "é";  // two bytes each
  const std::string cut = OneLineError(longError);
  EXPECT_EQ(cut.size(), 300u + 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(OneLineError("a\tb\x7f" "c"), "a b c");
}

}  // namespace
}  // namespace tarvik
