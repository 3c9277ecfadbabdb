/*
 * Posts notices to a fresh board in each board test and checks two views of it: the queue of boxes
 * still due, which TakeDue empties one by one, and the list of problems still open, which taking a
 * box leaves alone. Post's result tells whether the topic's state changed. The last test needs no
 * board and checks only how a notice's text and title are formed.
 */
#include "main_rules/notice_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

using Topic = NoticeTopic;

Notice Open(Topic topic, std::string line) { return {topic, std::move(line), false}; }
Notice Solved(Topic topic, std::string line) { return {topic, std::move(line), true}; }

// Empties the queue, so a second call without a new post gives nothing; the way each notice should
// be shown is dropped here.
std::vector<std::string> DueLines(NoticeBoard& board) {
  std::vector<std::string> lines;
  while (auto due = board.TakeDue()) lines.push_back(due->notice.line);
  return lines;
}

std::vector<std::string> OpenLines(const NoticeBoard& board) {
  std::vector<std::string> lines;
  for (const Notice& n : board.Open()) lines.push_back(n.line);
  return lines;
}

TEST(NoticeBoard, OneBoxForEachChangeOfAProblemsState) {
  NoticeBoard board;
  EXPECT_TRUE(board.Post(Open(Topic::GnomeExtension, "not enabled")));
  EXPECT_FALSE(board.Post(Open(Topic::GnomeExtension, "not enabled"))) << "a repeat is no change";
  EXPECT_EQ(DueLines(board), std::vector<std::string>{"not enabled"});
  EXPECT_FALSE(board.Post(Open(Topic::GnomeExtension, "not enabled"))) << "nor after its box was shown";
  EXPECT_FALSE(board.HasDue());

  // Solved: on stderr, out of the list, no box. The same problem again is a change again.
  EXPECT_TRUE(board.Post(Solved(Topic::GnomeExtension, "enabled now")));
  EXPECT_FALSE(board.HasDue());
  EXPECT_TRUE(board.Open().empty());
  // The solved notice cleared the topic, so a problem counts as new even though one was boxed
  // before.
  EXPECT_TRUE(board.Post(Open(Topic::GnomeExtension, "gone")));
  EXPECT_TRUE(board.Post(Open(Topic::KWinScript, "script not running")));
  EXPECT_EQ(DueLines(board), (std::vector<std::string>{"gone", "script not running"}));
  // Both boxes have been taken by now, yet both problems stay listed until a solved notice comes.
  EXPECT_EQ(OpenLines(board), (std::vector<std::string>{"gone", "script not running"}));
}

TEST(NoticeBoard, ABoxNotShownYetGivesWayToItsTopicsNewerState) {
  NoticeBoard board;
  board.Post(Open(Topic::BusName, "name taken"));
  board.Post(Open(Topic::GnomeExtension, "not installed"));
  board.Post(Open(Topic::GnomeExtension, "not enabled"));
  EXPECT_EQ(OpenLines(board), (std::vector<std::string>{"name taken", "not enabled"})) << "one line a topic";
  board.Post(Open(Topic::KWinScript, "script not running"));
  // Arrives before the box was taken, so it withdraws the waiting box as well as the open entry.
  board.Post(Solved(Topic::KWinScript, "runs again"));
  EXPECT_EQ(DueLines(board), (std::vector<std::string>{"name taken", "not enabled"}))
      << "a problem over before its box came shows none";
  EXPECT_EQ(OpenLines(board), (std::vector<std::string>{"name taken", "not enabled"}));
}

TEST(NoticeBoard, WhileTheProgramEndsNoticesGoAsDesktopNotifications) {
  NoticeBoard board;
  board.Post(Open(Topic::GnomeExtension, "gone"));
  // Also covers what is already waiting: "gone" was posted before this call and still comes out as
  // a Notification.
  board.Ending();
  board.Post(Open(Topic::UnsavedEdits, "tarvik32: the unsaved edits of /x/TARVIK_1.INI are lost"));
  for (const char* line : {"gone", "tarvik32: the unsaved edits of /x/TARVIK_1.INI are lost"}) {
    const auto due = board.TakeDue();
    ASSERT_TRUE(due);
    EXPECT_EQ(due->notice.line, line);
    EXPECT_EQ(due->way, NoticeWay::Notification);
  }
  EXPECT_FALSE(board.TakeDue());
}

TEST(NoticeBoard, TheBoxTextLeavesTheProgramsNameOut) {
  EXPECT_EQ(NoticeText(Open(Topic::KWinScript, "tarvik32: the window script does not run")),
            U"the window script does not run");
  // The name is cut only at the very start of the line; further in, it stays.
  EXPECT_EQ(NoticeText(Open(Topic::KWinScript, "no prefix: tarvik32: kept")), U"no prefix: tarvik32: kept");
  EXPECT_EQ(NoticeTitle(Topic::KWinScript), U"KWinのｽｸﾘﾌﾟﾄ");
}

}  // namespace
}  // namespace tarvik
