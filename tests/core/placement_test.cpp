/*
 * Checks where a matched window is put and what is remembered of it. ComputePlacement is tested
 * alone, as arithmetic on the entry's fields, the window's own rectangle, the previous window's
 * rectangle and the rank. The other tests go through PlaceWindow on a fake window system, where
 * the rank comes from the register of moved windows, and the move adds a row that later ranks
 * depend on. The order of calls therefore matters: each placement changes what the next one sees,
 * until TidyMovedRegister drops rows.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "core/list_builder.h"
#include "fakes/fake_window_system.h"

namespace tarvik {
namespace {

using testing::FakeWindow;
using testing::FakeWindowSystem;
using testing::MakeList;

// The base for most cases: both offsets 0 means no cascade, and the three texts are "OFF" so that
// a test turns on only what it is about. Check5 keeps its default here; tests that need first time
// only set it themselves.
PlacementOptions Screen1024(std::int32_t offsetLeft = 0, std::int32_t offsetTop = 0) {
  PlacementOptions o;
  o.ScreenWidth = 1024;
  o.ScreenHeight = 768;
  o.OffsetLeft = offsetLeft;
  o.OffsetTop = offsetTop;
  o.MaxResetMode = U"OFF";
  o.BesideRight = U"OFF";
  o.BesideBelow = U"OFF";
  return o;
}

// Takes the options by value, so the caller's set stays as it was and calls can be nested around
// Screen1024().
PlacementOptions Beside(PlacementOptions o, const Text& right, const Text& below) {
  o.BesideRight = right;
  o.BesideBelow = below;
  return o;
}

// Rect holds edges, not a size: At(112, 84, 800, 600) is left 112, top 84, right 912, bottom 684.
// The sum must fit in 32 bits, so edges at the limits are written out as a Rect.
Rect At(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { return Rect{x, y, x + w, y + h}; }

// Centring is half of what the screen leaves over: (1024 - 800) / 2 = 112 and (768 - 600) / 2 =
// 84. An odd remainder is floored, so a width of 1025 gives -0.5 and then -1.
TEST(Placement, Rectangle) {
  // Only its size shows up in the results, where a size field is 0; its position 5, 5 is never
  // used.
  const Rect own = At(5, 5, 300, 200);
  const Rect first = At(112, 84, 800, 600);
  struct Case {
    const char* what;
    Text place;
    Rect own;
    // The window to cascade from. Without one, the place is the field plus rank times the offset:
    // for rank 2, 0 + 2 * 20 = 40 and 50 + 2 * 10 = 70.
    std::optional<Rect> previous;
    int rank;
    PlacementOptions options;
    // Left, top, width and height, unlike the edges of a Rect, and with fractions kept. Beside
    // right of the first window is 112 + 800 = 912, and the top still moves by its offset, 84 + 20
    // = 104.
    PlacementRect expected;
  } cases[] = {
      {"entry size, centred", U"0800,0600,0000,0000", own, {}, 0, Screen1024(), {112, 84, 800, 600}},
      {"own size, centred", U"0000,0000,0000,0000", own, {}, 0, Screen1024(), {362, 284, 300, 200}},
      {"centring rounds towards minus infinity", U"0000,0000,0000,0000", At(0, 0, 1025, 100), {}, 0, Screen1024(),
       {-1, 334, 1025, 100}},
      {"height and left given, centred with the new height", U"0000,0400,0010,0000", own, {}, 0, Screen1024(),
       {10, 184, 300, 400}},
      {"blanks and non-numbers read 0", U"    ,abcd,0007,-050", own, {}, 0, Screen1024(), {7, 284, 300, 200}},
      {"fractions are kept until the move", U"12.5,0200,02.5,03.5", own, {}, 0, Screen1024(), {2.5, 3.5, 12.5, 200}},
      {"fractional size, centred and floored", U"12.5,0000,0000,0000", own, {}, 0, Screen1024(), {505, 284, 12.5, 200}},
      {"a rank above 0 with both offsets 0 goes to the entry's place", U"0800,0600,0000,0000", own, first, 1,
       Beside(Screen1024(), U"ON", U"ON"), {112, 84, 800, 600}},
      {"cascade by the offsets from the previous window", U"0800,0600,0000,0000", own, first, 1, Screen1024(20, 20),
       {132, 104, 800, 600}},
      {"one offset not 0 is enough to cascade", U"0800,0600,0000,0000", own, first, 1, Screen1024(0, 30),
       {112, 114, 800, 600}},
      {"beside right", U"0800,0600,0000,0000", own, first, 1, Beside(Screen1024(20, 20), U"ON", U"OFF"),
       {912, 104, 800, 600}},
      {"beside below", U"0800,0600,0000,0000", own, first, 1, Beside(Screen1024(20, 20), U"OFF", U"ON"),
       {132, 684, 800, 600}},
      {"beside compares exactly", U"0800,0600,0000,0000", own, first, 1, Beside(Screen1024(20, 20), U"on", U"On"),
       {132, 104, 800, 600}},
      {"no previous window: the fields plus rank times the offsets, 0 not centred", U"0800,0600,0000,0050", own, {}, 2,
       Beside(Screen1024(20, 10), U"ON", U"ON"), {40, 70, 800, 600}},
      // Numbers at the 32-bit limits (hand-edited files, windows far off the screen) do not wrap.
      {"offset added to a left edge at the limit", U"9999,9999,9999,9999", own, Rect{INT32_MAX, INT32_MIN, INT32_MAX, 0}, 1,
       Screen1024(1000, -1000), {2147484647.0, -2147484648.0, 9999, 9999}},
      {"beside a window wider than 32 bits", U"0000,0000,0000,0000", Rect{INT32_MIN, 0, INT32_MAX, 10},
       Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, Beside(Screen1024(1, 1), U"ON", U"ON"),
       {-1.0, -1.0, INT32_MAX, 10}},
  };
  for (const auto& c : cases) {
    // In the last case both widths are held to INT32_MAX, so the left edge is INT32_MIN +
    // INT32_MAX = -1.
    EXPECT_EQ(ComputePlacement(ReadEntryFields(c.place), c.own, c.previous, c.rank, c.options), c.expected) << c.what;
  }
}

// Each test gets a fresh fixture, so the register and lastHandled start empty. The entry index is
// passed to Place() directly and no title is matched, which lets a test place an "Editor" window
// by any entry.
class PlaceWindowTest : public ::testing::Test {
 protected:
  WindowHandle Window(Rect rect, const Text& title = U"Editor") {
    FakeWindow w;
    w.title = title;
    w.rect = rect;
    return ws.Add(w);
  }
  // What the watch cycle does with a matched window: rank, then place.
  void Place(WindowHandle w, int entry, const PlacementOptions& options) {
    // The rank is worked out before PlaceWindow can add the window's row, and the row then stores
    // that rank.
    PlaceWindow(ws, list, moved, options, ComputeStackRank(moved, w, entry), w, entry, lastHandled);
  }

  FakeWindowSystem ws;
  PlacementList list = MakeList({{U"0800,0600,0000,0000", U"Editor"},
                                 {U"0400,0300,0100,0100", U"Viewer"},
                                 {kNonTargetMarker, U"Setup"}});
  MovedRegister moved;
  // PlaceWindow writes the handle here when it has dealt with the window; 0 means that has not
  // happened yet.
  WindowHandle lastHandled = 0;
};

TEST_F(PlaceWindowTest, FirstWindowIsPlacedAndRegistered) {
  const auto w = Window(At(0, 0, 300, 200));
  Place(w, 0, Screen1024());
  EXPECT_EQ(ws[w].rect, At(112, 84, 800, 600));
  EXPECT_EQ(moved.MovedCount, 1);
  // Rows of the register count from 1, entries of the list from 0.
  EXPECT_EQ(moved.MovedHandles[1], w);
  EXPECT_EQ(moved.MovedEntries[1], 0);
  EXPECT_EQ(moved.MovedRanks[1], 0);
  EXPECT_EQ(lastHandled, w);
}

// A rectangle the placement does not use is not asked for: the window system may have to ask
// the server for it.
TEST_F(PlaceWindowTest, RectanglesAreReadOnlyWhereThePlacementUsesThem) {
  // Counts over the whole log of the fake, so the expected numbers below add up: 0, then 1, then
  // 2.
  const auto rectsRead = [&] { return std::count(ws.calls.begin(), ws.calls.end(), "GetWindowRect"); };
  list = MakeList({{U"0800,0600,0000,0000", U"Sized"}, {U"0000,0300,0010,0020", U"Open"}});
  const auto first = Window(At(0, 0, 300, 200), U"Sized");
  const auto second = Window(At(0, 0, 300, 200), U"Sized");
  Place(first, 0, Screen1024());
  Place(second, 0, Screen1024());  // rank 1, but without offsets nothing cascades
  EXPECT_EQ(ws[second].rect, At(112, 84, 800, 600));
  EXPECT_EQ(rectsRead(), 0);
  const auto third = Window(At(0, 0, 300, 200), U"Sized");
  // Rank 2 with offsets needs the previous window's rectangle, 112 + 20 = 132 and 84 + 10 = 94.
  // Its own is not read, since both size fields are given.
  Place(third, 0, Screen1024(20, 10));
  EXPECT_EQ(ws[third].rect, At(132, 94, 800, 600));
  EXPECT_EQ(rectsRead(), 1);
  const auto open = Window(At(0, 0, 300, 200), U"Open");
  // The width field is 0, so the window's own width of 300 has to be read.
  Place(open, 1, Screen1024());
  EXPECT_EQ(ws[open].rect, At(10, 20, 300, 300));
  EXPECT_EQ(rectsRead(), 2);
}

// Halves go to the even neighbour: 12.5 to 12, 13.5 to 14, 2.5 to 2, 3.5 to 4. The size is rounded
// on its own, not through the right edge: the window ends at 2 + 12 = 14, although 2.5 + 12.5 is
// 15.
TEST_F(PlaceWindowTest, MoveRoundsHalvesToEven) {
  list = MakeList({{U"12.5,13.5,02.5,03.5", U"Editor"}});
  const auto w = Window(At(0, 0, 300, 200));
  Place(w, 0, Screen1024());
  EXPECT_EQ(ws[w].rect, At(2, 4, 12, 14));
}

TEST_F(PlaceWindowTest, CascadeFollowsThePreviousWindowWhereTheUserLeftIt) {
  const auto opts = Screen1024(20, 20);
  const auto a = Window(At(0, 0, 300, 200));
  const auto b = Window(At(0, 0, 300, 200));
  const auto c = Window(At(0, 0, 300, 200));
  Place(a, 0, opts);
  // The cascade starts from this place and not from 112, 84: the second window lands at 50 + 20,
  // 60 + 20, and the third follows the second.
  ws[a].rect = At(50, 60, 700, 500);  // the user moves the first window
  Place(b, 0, opts);
  EXPECT_EQ(ws[b].rect, At(70, 80, 800, 600));
  Place(c, 0, opts);
  EXPECT_EQ(ws[c].rect, At(90, 100, 800, 600));
  EXPECT_EQ(moved.MovedCount, 3);
  EXPECT_EQ(moved.MovedRanks[2], 1);
  EXPECT_EQ(moved.MovedRanks[3], 2);
}

TEST_F(PlaceWindowTest, MinimisedPreviousWindowFallsBackToTheFieldsPlusOffsets) {
  const auto opts = Screen1024(20, 30);
  const auto a = Window(At(0, 0, 300, 200));
  const auto b = Window(At(0, 0, 300, 200));
  Place(a, 0, opts);
  // The row of the first window stays in the register, so the next one still gets rank 1, but
  // there is no usable rectangle to cascade from.
  ws[a].minimised = true;
  Place(b, 0, opts);
  // Left and top fields are 0000: x = 1 * 20 from the screen's edge, not centred.
  EXPECT_EQ(ws[b].rect, At(20, 30, 800, 600));
}

TEST_F(PlaceWindowTest, ClosedPreviousWindowStillInTheRegisterFallsBackToTheFieldsPlusOffsets) {
  // Closed less than 100 ms ago: its row is still there, its rectangle reads as zero.
  const auto opts = Screen1024(20, 30);
  const auto a = Window(At(0, 0, 300, 200));
  const auto b = Window(At(0, 0, 300, 200));
  Place(a, 1, opts);
  ws.Destroy(a);
  Place(b, 1, opts);
  // Fields 0100, 0100 plus one offset each: 100 + 20 and 100 + 30.
  EXPECT_EQ(ws[b].rect, At(120, 130, 400, 300));
  EXPECT_EQ(moved.MovedRanks[2], 1);
}

TEST_F(PlaceWindowTest, RankIsTakenOverTheWholeRegister) {
  // Entry 0 has windows of ranks 0 and 1, entry 1 one of rank 0; the next window of entry 1 gets
  // rank 2, finds no window of entry 1 with rank 1 and goes to the fields plus twice the offsets.
  const auto opts = Screen1024(20, 20);
  const auto a0 = Window(At(0, 0, 10, 10));
  const auto a1 = Window(At(0, 0, 10, 10));
  const auto b0 = Window(At(0, 0, 10, 10));
  const auto b1 = Window(At(0, 0, 10, 10));
  Place(a0, 0, opts);
  Place(a1, 0, opts);
  Place(b0, 1, opts);
  EXPECT_EQ(moved.MovedRanks[3], 0);
  // Entry 1 itself has no rank above 0; the 2 is one more than the highest rank in the register,
  // which belongs to entry 0.
  EXPECT_EQ(ComputeStackRank(moved, b1, 1), 2);
  Place(b1, 1, opts);
  EXPECT_EQ(ws[b1].rect, At(140, 140, 400, 300));
  EXPECT_EQ(moved.MovedRanks[4], 2);
}

// The rank is 0 unless another window of the same entry has a row. Once one has, the highest rank
// of all entries counts: window 7 makes entry 0 occupied, and the 5 of entry 1 then leads to 6.
TEST(StackRank, CountsOnlyOtherWindowsOfTheEntry) {
  MovedRegister moved;
  EXPECT_EQ(ComputeStackRank(moved, 7, 0), 0);
  moved.AddRow(7, 0, 0);
  EXPECT_EQ(ComputeStackRank(moved, 7, 0), 0);  // its own row does not count
  moved.AddRow(8, 1, 5);
  EXPECT_EQ(ComputeStackRank(moved, 9, 0), 6);  // highest rank of any entry, plus 1
  EXPECT_EQ(ComputeStackRank(moved, 9, 2), 0);
}

// No move and no row, yet lastHandled is set, so the window counts as dealt with.
TEST_F(PlaceWindowTest, NonTargetIsLeftAloneButHandled) {
  const auto w = Window(At(1, 2, 300, 200));
  Place(w, 2, Screen1024());
  EXPECT_EQ(ws[w].moves, 0);
  EXPECT_EQ(moved.MovedCount, 0);
  EXPECT_EQ(lastHandled, w);
}

// Restoring does not depend on moving. It happens for a non-target window and for a registered one
// that first time only keeps where it is.
TEST_F(PlaceWindowTest, UndoMaximiseRestoresEvenWhenNotMoved) {
  auto opts = Screen1024();
  opts.MaxResetMode = U"ON";
  const auto nonTarget = Window(At(0, 0, 1024, 768));
  ws[nonTarget].maximised = true;
  Place(nonTarget, 2, opts);
  EXPECT_EQ(ws[nonTarget].restores, 1);
  EXPECT_EQ(ws[nonTarget].moves, 0);

  opts.Check5 = true;
  const auto registered = Window(At(0, 0, 300, 200));
  Place(registered, 0, opts);
  ws[registered].maximised = true;
  Place(registered, 0, opts);
  EXPECT_EQ(ws[registered].restores, 1);
  // The one move is from the first Place(); the second only restored the window.
  EXPECT_EQ(ws[registered].moves, 1);

  opts.MaxResetMode = U"on";  // compared exactly
  ws[registered].maximised = true;
  Place(registered, 0, opts);
  EXPECT_EQ(ws[registered].restores, 1);
}

// The window manager restores in its own time; the entry's 0 fields take the restored size.
TEST_F(PlaceWindowTest, UndoMaximisePlacesTheRestoredWindow) {
  list = MakeList({{U"0000,0000,0100,0100", U"Editor"}});
  auto opts = Screen1024();
  opts.MaxResetMode = U"ON";
  const auto w = Window(At(0, 0, 1024, 768));
  ws[w].maximised = true;
  // The size 0 fields must be filled after the restore: read before it, they would give 1024 by
  // 768 instead of 300 by 200.
  ws[w].restoredRect = At(400, 300, 300, 200);
  Place(w, 0, opts);
  EXPECT_EQ(ws[w].rect, At(100, 100, 300, 200));
  EXPECT_FALSE(ws[w].maximised);
}

TEST_F(PlaceWindowTest, NumbersAtTheLimitsAreClampedWhereTheyMeetTheWindowSystem) {
  list = MakeList({{U"9999,9999,9999,9999", U"Editor"}});
  auto opts = Screen1024(INT32_MAX, INT32_MIN);
  const auto a = Window(Rect{INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 5});
  const auto b = Window(At(0, 0, 300, 200));
  Place(a, 0, opts);
  EXPECT_EQ(ws[a].rect, At(9999, 9999, 9999, 9999));
  // Put at the limits so that adding the offsets overflows 32 bits both ways: the left edge would
  // pass INT32_MAX and the top would fall below INT32_MIN, and each has to stop at its limit.
  ws[a].rect = Rect{INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 5};
  Place(b, 0, opts);
  EXPECT_EQ(ws[b].rect.left, INT32_MAX);
  EXPECT_EQ(ws[b].rect.top, INT32_MIN);
}

// A window that ended before its turn gets no row and is not marked as handled.
TEST_F(PlaceWindowTest, GoneWindowIsSkipped) {
  const auto w = Window(At(0, 0, 300, 200));
  ws.Destroy(w);
  Place(w, 0, Screen1024());
  EXPECT_EQ(moved.MovedCount, 0);
  EXPECT_EQ(lastHandled, 0u);
}

TEST_F(PlaceWindowTest, RegisteredWindowIsPlacedAgainOnlyWithRankZeroAndWithoutFirstTimeOnly) {
  const auto w = Window(At(0, 0, 300, 200));
  Place(w, 0, Screen1024());
  ws[w].rect = At(5, 5, 100, 100);
  // Cleared so that the check below shows whether the next call wrote it.
  lastHandled = 0;

  auto firstTimeOnly = Screen1024();
  // Check5 is first time only: a window that already has a row is neither moved nor marked as
  // handled.
  firstTimeOnly.Check5 = true;
  Place(w, 0, firstTimeOnly);
  EXPECT_EQ(ws[w].rect, At(5, 5, 100, 100));
  EXPECT_EQ(lastHandled, 0u);

  // Without first time only it goes back, now to the place of the entry it matches; its row
  // keeps the entry and rank it was registered with.
  Place(w, 1, Screen1024());
  EXPECT_EQ(ws[w].rect, At(100, 100, 400, 300));
  EXPECT_EQ(lastHandled, w);
  EXPECT_EQ(moved.MovedCount, 1);
  EXPECT_EQ(moved.MovedEntries[1], 0);

  // With another registered window of its entry it is left alone.
  const auto other = Window(At(0, 0, 300, 200));
  Place(other, 0, Screen1024(20, 20));
  ws[w].rect = At(5, 5, 100, 100);
  // The other window has rank 1 in entry 0, so this one now comes out with rank 2, and a
  // registered window is moved again only at rank 0.
  Place(w, 0, Screen1024(20, 20));
  EXPECT_EQ(ws[w].rect, At(5, 5, 100, 100));
}

TEST_F(PlaceWindowTest, FullRegisterStillMovesButAddsNoRow) {
  // The rows belong to entry 1, so the new window of entry 0 still gets rank 0 and its centred
  // place.
  for (int i = 0; i < kRegisterCapacity; ++i) moved.AddRow(static_cast<WindowHandle>(10 + i), 1, 0);
  const auto w = Window(At(0, 0, 300, 200));
  Place(w, 0, Screen1024());
  EXPECT_EQ(ws[w].rect, At(112, 84, 800, 600));
  EXPECT_EQ(moved.MovedCount, kRegisterCapacity);
  EXPECT_FALSE(moved.HasRow(w));
  EXPECT_EQ(moved.MovedHandles[kRegisterCapacity], static_cast<WindowHandle>(10 + kRegisterCapacity - 1));
  EXPECT_EQ(lastHandled, w);
}

// Closed windows go in either mode, minimised ones only when the last argument is true. The rows
// behind a dropped one move up with their entry and rank unchanged.
TEST(RegisterTidyUp, DropsClosedAndOptionallyMinimisedWindowsKeepingOrderAndRanks) {
  FakeWindowSystem ws;
  const auto a = ws.Add({});
  const auto b = ws.Add({});
  const auto c = ws.Add({});
  const auto d = ws.Add({});
  MovedRegister moved;
  moved.AddRow(a, 0, 0);
  moved.AddRow(b, 0, 1);
  moved.AddRow(c, 1, 0);
  moved.AddRow(d, 0, 2);
  ws.Destroy(b);
  ws[c].minimised = true;

  TidyMovedRegister(ws, moved, false);
  // ASSERT_EQ stops the test here, since the rows checked next mean nothing if the count is wrong.
  ASSERT_EQ(moved.MovedCount, 3);
  EXPECT_EQ(moved.MovedHandles[1], a);
  EXPECT_EQ(moved.MovedHandles[2], c);
  EXPECT_EQ(moved.MovedHandles[3], d);
  EXPECT_EQ(moved.MovedRanks[3], 2);  // ranks are not renumbered
  EXPECT_EQ(moved.MovedEntries[2], 1);

  TidyMovedRegister(ws, moved, true);
  ASSERT_EQ(moved.MovedCount, 2);
  EXPECT_EQ(moved.MovedHandles[2], d);
  EXPECT_EQ(moved.MovedRanks[2], 2);
  // Rows past the count are reset to handle 0 and entry -1, so no old window is left behind them.
  EXPECT_EQ(moved.MovedHandles[3], 0u);
  EXPECT_EQ(moved.MovedEntries[3], -1);
}

// With the row gone the next window has rank 0 and is centred again. Had the row stayed, it would
// have rank 1 and go to the fields plus the offsets, 20, 20.
TEST_F(PlaceWindowTest, ClosedFirstWindowIsTidiedAndTheNextStartsAgainAtRankZero) {
  const auto opts = Screen1024(20, 20);
  const auto a = Window(At(0, 0, 300, 200));
  Place(a, 0, opts);
  ws.Destroy(a);
  TidyMovedRegister(ws, moved, false);
  const auto b = Window(At(0, 0, 300, 200));
  Place(b, 0, opts);
  EXPECT_EQ(ws[b].rect, At(112, 84, 800, 600));
  EXPECT_EQ(moved.MovedRanks[1], 0);
}

TEST_F(PlaceWindowTest, RestoredWindowIsPlacedAgainWithMoveOnReturnFromIcon) {
  auto opts = Screen1024();
  opts.Check5 = true;
  const auto w = Window(At(0, 0, 300, 200));
  Place(w, 0, opts);
  ws[w].rect = At(5, 5, 100, 100);
  ws[w].minimised = true;
  // Has to run while the window is minimised: that drops its row, and after the return it counts
  // as a first-time window, which Check5 lets through.
  TidyMovedRegister(ws, moved, true);
  EXPECT_EQ(moved.MovedCount, 0);
  ws[w].minimised = false;
  Place(w, 0, opts);
  EXPECT_EQ(ws[w].rect, At(112, 84, 800, 600));
}

}  // namespace
}  // namespace tarvik
