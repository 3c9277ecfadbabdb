#include "platform/window_table/window_handles.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(WindowHandles, AHandleNamesOneWindowForItsWholeLife) {
  WindowHandles handles;
  const WindowHandle first = handles.Issue(0x400001);
  EXPECT_EQ(first, 0x400001u) << "the first window under an id keeps the id";
  EXPECT_EQ(handles.Issue(0x400001), first);
  EXPECT_EQ(handles.Resolve(first), 0x400001u);

  handles.Retire(0x400001);
  EXPECT_EQ(handles.Resolve(first), std::nullopt);
  const WindowHandle second = handles.Issue(0x400001);
  EXPECT_NE(second, first) << "a new window under a reused id";
  EXPECT_GE(second, 0x20000000u) << "outside the range of X ids";
  EXPECT_EQ(handles.Resolve(second), 0x400001u);
  EXPECT_EQ(handles.Resolve(first), std::nullopt) << "the ended handle stays ended";

  handles.Retire(0x400001);
  const WindowHandle third = handles.Issue(0x400001);
  EXPECT_NE(third, second);
  EXPECT_NE(third, first);
  EXPECT_EQ(handles.Resolve(second), std::nullopt);
  EXPECT_EQ(handles.Resolve(third), 0x400001u);
}

TEST(WindowHandles, UnclaimedIdsAndForeignValues) {
  WindowHandles handles;
  EXPECT_EQ(handles.Resolve(0x600007), std::nullopt) << "not given out";
  // Unlike Resolve, this takes an unknown value below the own range for an id and issues it on the
  // spot.
  EXPECT_EQ(handles.ResolveOrAdopt(0x600007), 0x600007u) << "first sight through a question";
  EXPECT_TRUE(handles.Issued(0x600007));
  EXPECT_EQ(handles.Resolve(0x600007), 0x600007u);
  EXPECT_EQ(handles.ResolveOrAdopt(0), std::nullopt);
  // The value lies inside the own range, where only an issued handle has meaning, so it is not
  // adopted as an id.
  EXPECT_EQ(handles.ResolveOrAdopt(0x20000005), std::nullopt) << "never given out";
  EXPECT_EQ(handles.Issue(0), 0u);
  handles.Retire(0x123);  // never seen: nothing happens
  EXPECT_EQ(handles.ResolveOrAdopt(0x123), 0x123u);

  handles.Retire(0x600007);
  EXPECT_EQ(handles.ResolveOrAdopt(0x600007), std::nullopt) << "an ended handle is not adopted again";
}

TEST(WindowHandles, IdsInTheOwnRangeGetHandlesOfTheirOwn) {
  // A compositor's window numbers are 64-bit: an id that does not fit below the own range (or
  // does not fit at all) still names its window by a handle of its own.
  WindowHandles handles;
  const WindowHandle big = handles.Issue(0x20000000u);
  // Cut to 32 bits this id would be 1, another window's possible id, so it has to be mapped.
  const WindowHandle huge = handles.Issue(0x1'0000'0001ull);
  EXPECT_NE(big, 0u);
  EXPECT_NE(huge, 0u);
  EXPECT_NE(big, huge);
  EXPECT_EQ(handles.Resolve(big), 0x20000000u);
  EXPECT_EQ(handles.Resolve(huge), 0x1'0000'0001ull);
  handles.Retire(0x1'0000'0001ull);
  EXPECT_EQ(handles.Resolve(huge), std::nullopt);
  EXPECT_NE(handles.Issue(0x1'0000'0001ull), huge);
}

TEST(WindowHandles, AnOwnRangeSetHigherKeepsEveryHandleAboveIt) {
  // A backend that stands in for another keeps its handles apart from the other's.
  WindowHandles handles(0x80000000u);
  const WindowHandle first = handles.Issue(0x80000000ull + 1);
  // Cut to 32 bits this would be 0, the value that stands for no window.
  const WindowHandle second = handles.Issue(0x1'0000'0000ull);
  EXPECT_GE(first, 0x80000000u);
  EXPECT_GE(second, 0x80000000u);
  EXPECT_NE(first, second);
  EXPECT_EQ(handles.Resolve(first), 0x80000000ull + 1);
  // With the range starting at 0x80000000 this is an ordinary id, and one not issued yet.
  EXPECT_EQ(handles.Resolve(0x20000000u), std::nullopt) << "the default own range is not this one's";
}

}  // namespace
}  // namespace tarvik
