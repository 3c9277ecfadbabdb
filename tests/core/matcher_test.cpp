/*
 * Pins down which entry of a placement list MatchWindow picks for a window's title and class name.
 * Each test hands Check a table of cases, and Check compares the returned index, counted from 0,
 * with the expected one. kNoEntry is expected both where nothing matches and where a non-target
 * entry cancels the match.
 */
#include "core/matcher.h"

#include <gtest/gtest.h>

#include "core/list_builder.h"

namespace tarvik {
namespace {

using testing::MakeList;

const Text kPlace = U"0000,0000,0000,0000";

struct Case {
  // Printed on a failure, since the cases of a table share one EXPECT_EQ and its line number
  // cannot tell them apart.
  const char* what;
  PlacementList list;
  Text title;
  Text className;
  int expected;
};

void Check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWindow(c.list, c.title, c.className), c.expected)
        << c.what << ": title \"" << text::ToUtf8(c.title) << "\" class \"" << text::ToUtf8(c.className) << "\"";
  }
}

// Among several matches the highest index wins: "Edit" at 2 and "Editor" at 5 are both in the
// title, and 5 is returned. An empty pattern matches nothing, yet one of blanks, empty only after
// trimming, matches any non-empty title.
TEST(Matcher, PlainFormAndListOrder) {
  Check({
      {"empty list", MakeList({}), U"Editor", U"Edit", kNoEntry},
      {"only empty patterns", MakeList({{kPlace, U""}, {kPlace, U""}}), U"Editor", U"Edit", kNoEntry},
      {"part of the title", MakeList({{kPlace, U"Editor"}}), U"Untitled - Editor", U"", 0},
      {"letter case differs", MakeList({{kPlace, U"editor"}}), U"Untitled - Editor", U"", kNoEntry},
      {"half-width and full-width differ", MakeList({{kPlace, U"ﾒﾓ帳"}}), U"メモ帳", U"", kNoEntry},
      {"the last match wins",
       MakeList({{kPlace, U"x"}, {kPlace, U"y"}, {kPlace, U"Edit"}, {kPlace, U"z"}, {kPlace, U"q"}, {kPlace, U"Editor"}}),
       U"Untitled - Editor", U"", 5},
      {"outer blanks are trimmed for the plain test", MakeList({{kPlace, U"  Editor "}}), U"My Editor", U"", 0},
      {"a pattern of blanks is in every non-empty title", MakeList({{kPlace, U"   "}}), U"x", U"", 0},
      {"nothing is in an empty title", MakeList({{kPlace, U"   "}}), U"", U"Edit", kNoEntry},
  });
}

// The text before the first wildcard may stand anywhere in the title; the text after it must begin
// at or behind the wildcard's own position in the pattern, counted from 1. An empty half is always
// found in a non-empty title, so the bare wildcard is left out of this test, or it would match
// every such title.
TEST(Matcher, WildcardForm) {
  Check({
      {"before and after in order", MakeList({{kPlace, U"Mail*?*Inbox"}}), U"Mail - Inbox", U"", 0},
      {"after-text in front of position 5", MakeList({{kPlace, U"Mail*?*Inbox"}}), U"Inbox - Mail", U"", kNoEntry},
      // The after-text is searched from the wildcard's position in the pattern (5), not from
      // where the before-text was found (12).
      {"position rule", MakeList({{kPlace, U"Mail*?*Inbox"}}), U"ABCD Inbox Mail", U"", 0},
      {"before-text missing", MakeList({{kPlace, U"Mail*?*Inbox"}}), U"Post - Inbox", U"", kNoEntry},
      {"after-text beginning with a blank", MakeList({{kPlace, U"*?* - Viewer"}}), U"Photo - Viewer", U"", 0},
      {"the blank of the after-text counts", MakeList({{kPlace, U"*?* - Viewer"}}), U"Photo -Viewer", U"", kNoEntry},
      {"empty after-text", MakeList({{kPlace, U"Report*?*"}}), U"Monthly Report", U"", 0},
      {"empty before-text", MakeList({{kPlace, U"*?*Report"}}), U"Report 2024", U"", 0},
      {"the bare wildcard takes the plain test only", MakeList({{kPlace, U"*?*"}}), U"anything", U"", kNoEntry},
      {"the bare wildcard as text", MakeList({{kPlace, U"*?*"}}), U"a*?*b", U"", 0},
      {"a second wildcard belongs to the after-text", MakeList({{kPlace, U"A*?*B*?*"}}), U"A xB*?*", U"", 0},
      {"a second wildcard is literal", MakeList({{kPlace, U"A*?*B*?*"}}), U"A xB y", U"", kNoEntry},
      // Untrimmed: before-text " Mail", after-text "Inbox " searched from position 6.
      {"the wildcard test keeps outer blanks", MakeList({{kPlace, U" Mail*?*Inbox "}}), U"Mail Inbox ", U"", kNoEntry},
      {"the wildcard test keeps outer blanks, found", MakeList({{kPlace, U" Mail*?*Inbox "}}), U"My Mail Inbox now", U"", 0},
      {"empty title", MakeList({{kPlace, U"*?*Report"}}), U"", U"Report", kNoEntry},
  });
}

// What follows CN= is trimmed and searched in the class name, so an empty title can match. Class
// and title matches share the list order: CN=XTerm at 0 and bash at 1 both fit, and 1 is returned.
TEST(Matcher, ClassForm) {
  Check({
      {"class name contains the rest", MakeList({{kPlace, U"CN=Edit"}}), U"whatever", U"RichEdit20W", 0},
      {"class name without it", MakeList({{kPlace, U"CN=Edit"}}), U"Edit", U"Static", kNoEntry},
      {"cn= takes the plain test only", MakeList({{kPlace, U"cn=Edit"}}), U"x", U"Edit", kNoEntry},
      {"cn= as text of the title", MakeList({{kPlace, U"cn=Edit"}}), U"cn=Edit here", U"", 0},
      {"CN= alone, any class", MakeList({{kPlace, U"CN="}}), U"", U"xterm.XTerm", 0},
      {"CN= with blanks, any class", MakeList({{kPlace, U"CN=   "}}), U"", U"xterm.XTerm", 0},
      {"CN= alone, no class", MakeList({{kPlace, U"CN="}}), U"", U"", kNoEntry},
      {"rest trimmed", MakeList({{kPlace, U"CN= XTerm "}}), U"", U"xterm.XTerm", 0},
      {"a later plain match wins over a class match", MakeList({{kPlace, U"CN=XTerm"}, {kPlace, U"bash"}}), U"bash",
       U"xterm.XTerm", 1},
  });
}

// A non-target entry cancels the whole result, wherever it stands, when its trimmed pattern is in
// the title. Its class and wildcard tests only make it a match like any other: CN=Dialog returns
// its index 0 for class MyDialog, but gives kNoEntry once the title itself contains CN=Dialog.
TEST(Matcher, NonTargetEntries) {
  Check({
      {"cancels a later match", MakeList({{kNonTargetMarker, U"Setup"}, {kPlace, U"Installer"}}), U"Installer Setup",
       U"", kNoEntry},
      {"cancels an earlier match", MakeList({{kPlace, U"Installer"}, {kNonTargetMarker, U" Setup "}}),
       U"Installer Setup", U"", kNoEntry},
      {"leaves other titles", MakeList({{kNonTargetMarker, U"Setup"}, {kPlace, U"Installer"}}), U"Installer", U"", 1},
      {"empty pattern cancels every non-empty title", MakeList({{kNonTargetMarker, U""}, {kPlace, U"CN=Foo"}}), U"x",
       U"Foo", kNoEntry},
      {"empty pattern leaves an empty title", MakeList({{kNonTargetMarker, U""}, {kPlace, U"CN=Foo"}}), U"", U"Foo", 1},
      {"matched through its class test and returned", MakeList({{kNonTargetMarker, U"CN=Dialog"}}), U"Open",
       U"MyDialog", 0},
      {"cancels only through the title", MakeList({{kNonTargetMarker, U"CN=Dialog"}}), U"CN=Dialog test", U"MyDialog",
       kNoEntry},
      {"matched through its wildcard test", MakeList({{kPlace, U"Save"}, {kNonTargetMarker, U"Save*?*As"}}),
       U"Save File As", U"", 1},
  });
}

// Any program can put line breaks and control characters into its title; the capture writes
// them as spaces. Title, class name and patterns are compared in that form.
TEST(Matcher, TitlesAndPatternsAreComparedFlattened) {
  // CR and LF become one space each, so "Mail\r\nInbox" has two spaces and a pattern with one
  // misses it. In the wildcard case Inbox begins at position 6, exactly where the search starts.
  // The \x1B stands in a literal of its own because a following b would be read as another hex
  // digit.
  Check({
      {"a title with line breaks, by the entry captured from it", MakeList({{kPlace, U"Mail  Inbox - x"}}),
       U"Mail\r\nInbox - x", U"", 0},
      {"each break is one space", MakeList({{kPlace, U"Mail Inbox"}}), U"Mail\r\nInbox", U"", kNoEntry},
      {"a tab of a hand-edited pattern is a space", MakeList({{kPlace, U"A\tB"}}), U"A B", U"", 0},
      {"a tab in both", MakeList({{kPlace, U"A\tB"}}), U"A\tB", U"", 0},
      {"the wildcard test", MakeList({{kPlace, U"Mail *?*Inbox"}}), U"Mail\nInbox", U"", 0},
      {"the class test", MakeList({{kPlace, U"CN=a b"}}), U"", U"a\x1B" U"b", 0},
      {"a non-target entry", MakeList({{kPlace, U"Setup"}, {kNonTargetMarker, U"Setup  Wizard"}}),
       U"Setup\r\nWizard", U"", kNoEntry},
  });
}

}  // namespace
}  // namespace tarvik
