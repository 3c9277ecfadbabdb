#include "platform/window_table/window_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvik {
namespace {

struct Extra {
  int requests = 0;
};
using Table = WindowTable<Extra>;

constexpr std::uint32_t kTitleBit = 1, kStateBit = 2, kAll = 3;

// A backend that is told of windows and their new values, as a compositor's script reports them.
TEST(WindowTable, ABackendFedByEventsKeepsOneHandlePerWindowLife) {
  Table table(kAll);
  Table::Entry& added = table.Added(7);
  added.facts.title = U"Editor";
  added.extra.requests = 2;
  table.SetOuter(added, Rect{10, 20, 110, 220});
  const WindowHandle h = table.HandleOf(7);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(table.Resolve(h), 7u);
  EXPECT_TRUE(table.Find(7)->Alive());
  EXPECT_TRUE(table.OuterFresh(*table.Find(7)));

  table.Removed(7);
  EXPECT_EQ(table.Resolve(h), std::nullopt);
  ASSERT_NE(table.Find(7), nullptr);
  EXPECT_TRUE(table.Find(7)->Gone());
  EXPECT_EQ(table.Find(7)->facts.title, U"") << "nothing of an ended window is kept";
  EXPECT_EQ(table.Find(7)->extra.requests, 0);
  EXPECT_FALSE(table.OuterKnown(*table.Find(7)));
  table.Changed(7, kTitleBit);
  EXPECT_EQ(table.Find(7)->stale, 0u) << "an ended window learns nothing";

  // The compositor reuses the number for a new window.
  Table::Entry& again = table.Added(7);
  EXPECT_TRUE(again.Alive());
  EXPECT_EQ(again.facts.title, U"");
  const WindowHandle h2 = table.HandleOf(7);
  EXPECT_NE(h2, h);
  EXPECT_EQ(table.Resolve(h2), 7u);
  EXPECT_EQ(table.Resolve(h), std::nullopt) << "the old handle stays ended";
}

// What a backend told of its windows answers by handle: the first of the windows that match,
// and the active window, only while they live.
TEST(WindowTable, ReportedWindowsAnswerByHandle) {
  Table table(0);
  for (NativeWindowId id : {NativeWindowId{9}, NativeWindowId{4}, NativeWindowId{6}}) {
    Table::Entry& e = table.Added(id);
    e.facts.className = id == 6 ? U"term.Term" : U"edit.Edit";
    e.facts.title = id == 9 ? U"Notes" : U"Draft";
  }
  EXPECT_EQ(table.FirstMatching(U"edit.Edit", std::nullopt), table.HandleOf(4));
  EXPECT_EQ(table.FirstMatching(std::nullopt, U"Notes"), table.HandleOf(9));
  EXPECT_EQ(table.FirstMatching(U"term.Term", U"Draft"), table.HandleOf(6));
  EXPECT_EQ(table.FirstMatching(U"term.Term", U"Notes"), 0u);
  const WindowHandle first = table.HandleOf(4);
  table.SetActive(4);
  EXPECT_EQ(table.ActiveHandle(), first);
  EXPECT_EQ(table.FindLiveHandle(first), table.Find(4));

  table.Removed(4);
  EXPECT_EQ(table.FirstMatching(U"edit.Edit", std::nullopt), table.HandleOf(9)) << "an ended window matches nothing";
  EXPECT_EQ(table.ActiveHandle(), 0u);
  EXPECT_EQ(table.FindLiveHandle(first), nullptr);
}

// A backend that hears only that something changed, and fetches what is stale.
TEST(WindowTable, ABackendThatFetchesLearnsWhatIsStale) {
  Table table(kAll);
  table.Changed(5, kTitleBit);
  EXPECT_EQ(table.Find(5), nullptr) << "a window nobody asked about is not followed";

  Table::Entry& first = table.Use(5);
  EXPECT_EQ(first.existence, WindowExistence::Unknown);
  EXPECT_EQ(first.stale, kAll) << "a first sight has everything to learn";
  first.existence = WindowExistence::Alive;
  first.stale = 0;
  table.Changed(5, kStateBit);
  EXPECT_EQ(table.Find(5)->stale, kStateBit);

  // An id that comes back as a new window after its window was seen ending starts afresh; a
  // live one is left alone.
  table.NewWindowUnder(5);
  EXPECT_NE(table.Find(5), nullptr);
  table.Removed(5);
  table.NewWindowUnder(5);
  EXPECT_EQ(table.Find(5), nullptr);
  EXPECT_EQ(table.Use(5).stale, kAll);
}

TEST(WindowTable, AnOuterRectangleIsFreshUntilSomethingMoves) {
  Table table(kAll);
  Table::Entry& e = table.Added(3);
  EXPECT_FALSE(table.OuterKnown(e));

  const std::uint64_t askedIn = table.GeometryEpoch();
  table.GeometryMoved();  // a move seen while the answer was on its way
  table.SetOuter(e, Rect{0, 0, 50, 50}, askedIn);
  EXPECT_TRUE(table.OuterKnown(e));
  EXPECT_FALSE(table.OuterFresh(e)) << "taken before the move";

  table.SetOuter(e, Rect{5, 5, 55, 55});
  EXPECT_TRUE(table.OuterFresh(e));
  table.GeometryMoved();
  EXPECT_FALSE(table.OuterFresh(e));
  EXPECT_EQ(e.outer, (Rect{5, 5, 55, 55})) << "still known";

  Table::ForgetOuter(e);
  EXPECT_FALSE(table.OuterKnown(e));
}

TEST(WindowTable, EvictionForgetsEndedWindowsFirstThenTheLeastRecentlyUsed) {
  Table table(kAll, 4);
  for (NativeWindowId id : {1, 2, 3, 4}) table.Added(id).followed = true;
  table.Use(5);  // asked about, never followed
  table.Removed(4);
  table.Use(1);  // 2 is now the least recently used live window, then 3
  const WindowHandle h1 = table.HandleOf(1), h2 = table.HandleOf(2);

  std::vector<Table::Evicted> evicted = table.Evict();
  std::sort(evicted.begin(), evicted.end(), [](auto& a, auto& b) { return a.id < b.id; });
  ASSERT_EQ(evicted.size(), 3u) << "down to half the limit";
  EXPECT_EQ(evicted[0].id, 2u);
  EXPECT_TRUE(evicted[0].stopFollowing);
  EXPECT_EQ(evicted[1].id, 3u);
  EXPECT_EQ(evicted[2].id, 4u);
  EXPECT_FALSE(evicted[2].stopFollowing) << "an ended window is heard of no more";
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_NE(table.Find(1), nullptr);
  EXPECT_NE(table.Find(5), nullptr);
  EXPECT_EQ(table.Resolve(h2), std::nullopt) << "its end would go unseen: its handle ends";
  EXPECT_EQ(table.Resolve(h1), 1u);

  EXPECT_TRUE(table.Evict().empty()) << "within the limit";
}

}  // namespace
}  // namespace tarvik
