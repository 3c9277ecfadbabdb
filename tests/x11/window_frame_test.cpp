/*
 * Checks the arithmetic between an X window's geometry and the rectangle seen on screen, on plain
 * values without an X server. VisibleRect goes from geometry and frame to what is seen; MoveFor
 * goes back, from a wanted rectangle to a move request whose size is held to given limits. The
 * last test covers the step before both: turning raw 32-bit property values into the extents and
 * limits they take. Extents run left, right, top, bottom.
 */
#include "platform/x11/window_frame.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarvik::x11frame {
namespace {

// The values a program that draws its own shadow was seen with, and a window manager's frame.
constexpr Extents kShadow{26, 26, 23, 29};
constexpr Extents kDecorations{5, 5, 29, 5};

TEST(WindowFrame, VisibleRectangleOfFramedShadowedAndPlainWindows) {
  const Geometry g{100, 50, 600, 400, 0};
  struct Case {
    Frame frame;
    Rect visible;
    const char* what;
  } cases[] = {
      {{}, {100, 50, 700, 450}, "no frame, no margin: the window itself"},
      {{kDecorations, {}}, {95, 21, 705, 455}, "framed: the client widened by the decorations"},
      {{{}, kShadow}, {126, 73, 674, 421}, "own shadow: the window shrunk by its margins"},
      {{kDecorations, kShadow}, {95, 21, 705, 455}, "a frame is what is seen of a framed window"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleRect(g, c.frame), c.visible) << c.what;

  // The position is the corner inside the border, so each edge moves out by 2: 10 - 2 = 8 and 10 +
  // 100 + 2 = 112.
  EXPECT_EQ(VisibleRect({10, 10, 100, 100, 2}, {}), (Rect{8, 8, 112, 112})) << "the border is part of the window";
  // The side margins 26 + 26 use up the whole width of 52, so the top and bottom margins are
  // dropped with them.
  EXPECT_EQ(VisibleRect({0, 0, 52, 100, 0}, {{}, kShadow}), (Rect{0, 0, 52, 100}))
      << "margins that would leave nothing of the window are not taken";
}

TEST(WindowFrame, MoveAsksForWhatMakesTheVisibleRectangle) {
  const Rect want{100, 50, 700, 450};
  EXPECT_EQ(MoveFor(want, {}, {}), (MoveRequest{100, 50, 600, 400}));
  // The client is what remains inside the frame: 600 - 5 - 5 = 590 wide and 400 - 29 - 5 = 366
  // high.
  EXPECT_EQ(MoveFor(want, {kDecorations, {}}, {}), (MoveRequest{100, 50, 590, 366}))
      << "the frame's position, the client's size";
  EXPECT_EQ(MoveFor(want, {{}, kShadow}, {}), (MoveRequest{74, 27, 652, 452})) << "the window grown by its margins";

  // Whatever the frame, the request's window shows exactly the rectangle asked for.
  for (const Frame& frame : {Frame{}, Frame{kDecorations, {}}, Frame{{}, kShadow}}) {
    const MoveRequest r = MoveFor(want, frame, {});
    const bool framed = !frame.decorations.Zero();
    // A framed request names the frame's corner, while Geometry holds the client's, so the client
    // lands at 100 + 5, 50 + 29.
    const Geometry landed{framed ? r.x + frame.decorations.left : r.x, framed ? r.y + frame.decorations.top : r.y,
                          r.width, r.height, 0};
    EXPECT_EQ(VisibleRect(landed, frame), want);
  }
}

TEST(WindowFrame, SizeOutsideTheAcceptedSizesBecomesTheNearestAcceptedOne) {
  // Minimum width and height, then maximum width and height; 0 sets no bound.
  const SizeLimits limits{510, 673, 900, 0};
  struct Case {
    Rect visible;
    Frame frame;
    MoveRequest request;
    const char* what;
  } cases[] = {
      {{100, 50, 400, 250}, {}, {100, 50, 510, 673}, "below the minimum"},
      {{100, 50, 1100, 1050}, {}, {100, 50, 900, 1000}, "above the maximum width, no maximum height"},
      {{100, 50, 700, 800}, {}, {100, 50, 600, 750}, "within the limits"},
      {{100, 50, 400, 250}, {{}, kShadow}, {74, 27, 510, 673}, "the limits hold the window, margins included"},
      {{100, 50, 400, 250}, {kDecorations, {}}, {100, 50, 510, 673}, "the limits hold the client"},
  };
  // Limits change the size alone: the shadowed case needs 300 + 52 by 200 + 52, gets 510 by 673,
  // and keeps its corner at 74,27.
  for (const Case& c : cases) EXPECT_EQ(MoveFor(c.visible, c.frame, limits), c.request) << c.what;

  EXPECT_EQ(MoveFor({0, 0, 300, 300}, {}, {400, 0, 200, 0}), (MoveRequest{0, 0, 400, 300}))
      << "a maximum below the minimum: the minimum wins";
  EXPECT_EQ(MoveFor({0, 0, 0, 0}, {}, {}), (MoveRequest{0, 0, 1, 1})) << "an X window has a size";
  EXPECT_EQ(MoveFor({0, 0, INT_MAX, INT_MAX}, {}, {}), (MoveRequest{0, 0, 32767, 32767}));
}

TEST(WindowFrame, PropertyValuesAreReadSafely) {
  EXPECT_EQ(MarginsFromCardinals({26, 26, 23, 29}), kShadow);
  EXPECT_EQ(MarginsFromCardinals({26, 26, 23}), Extents{}) << "too few values";
  // Read as a signed 32-bit number this is -1, and one bad value discards all four.
  EXPECT_EQ(MarginsFromCardinals({26, 0xFFFFFFFFu, 23, 29}), Extents{}) << "a negative margin";
  EXPECT_EQ(MarginsFromCardinals({26, 26, 100000, 29}), Extents{}) << "a margin no shadow has";
  EXPECT_EQ(DecorationsFromCardinals({5, 5, 29, 5, 99}), kDecorations);

  // ICCCM WM_NORMAL_HINTS: flags, x, y, w, h, min w, min h, max w, max h, increments, aspects, base, gravity.
  std::vector<std::uint32_t> hints(18, 0);
  hints[5] = 510, hints[6] = 673, hints[7] = 900, hints[8] = 1000;
  EXPECT_EQ(SizeLimitsFromNormalHints(hints), SizeLimits{}) << "sizes without their flags are not limits";
  // Bit 4 is PMinSize and bit 5 PMaxSize; each flag admits its own pair of sizes.
  hints[0] = 1u << 4;
  EXPECT_EQ(SizeLimitsFromNormalHints(hints), (SizeLimits{510, 673, 0, 0}));
  hints[0] |= 1u << 5;
  EXPECT_EQ(SizeLimitsFromNormalHints(hints), (SizeLimits{510, 673, 900, 1000}));
  hints[7] = 0x80000000u, hints[8] = 0;
  EXPECT_EQ(SizeLimitsFromNormalHints(hints), (SizeLimits{510, 673, 0, 0})) << "no bound where a size is not positive";
  // Index 8, the maximum height, is now cut off, so even the flagged minimum at 5 and 6 is not
  // used.
  hints.resize(8);
  EXPECT_EQ(SizeLimitsFromNormalHints(hints), SizeLimits{}) << "too short to hold the sizes";
}

}  // namespace
}  // namespace tarvik::x11frame
