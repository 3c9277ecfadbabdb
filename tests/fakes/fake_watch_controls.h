// The main window as the watch cycle sees it: option values a test sets, and what the cycle shows.
#pragma once

#include <array>

#include "watch/watch_controls.h"

namespace tarvik::testing {

// Settings() builds a fresh WatchSettings from the public fields on each call, so a field changed
// by a test shows in the next call, while the setters keep what they are given to be read back.
// The two directions meet in command5: what SetCommand5Enabled stores is what Settings() then
// reports.
struct FakeWatchControls : WatchControls {
  // Seven elements let 1 to 6 serve directly as indices, with index 0 left over.
  std::array<bool, 7> checks{};  // 1..6
  Text maxResetMode = U"OFF";
  Text listChanged = U"OFF";
  int delaySeconds = 0;
  std::int32_t offsetLeft = 0, offsetTop = 0;
  Text besideRight = U"OFF", besideBelow = U"OFF";
  std::int32_t screenWidth = 1024, screenHeight = 768;
  bool text1Enabled = false;
  bool list1RowSelected = false;
  bool command3 = false, command4 = false, command5 = true;
  Text command5Caption = U"対象";
  // Starting from "-" tells a label set to empty text from one never set.
  Text label6 = U"-", label8 = U"-";
  int timer2Interval = 0;
  int timer2Arms = 0;  // times it was started or started again

  WatchSettings Settings() const override {
    WatchSettings s;
    s.checks = checks;
    s.MaxResetMode = maxResetMode;
    s.ListChanged = listChanged;
    s.DelaySeconds = delaySeconds;
    s.OffsetLeft = offsetLeft;
    s.OffsetTop = offsetTop;
    s.BesideRight = besideRight;
    s.BesideBelow = besideBelow;
    s.ScreenWidth = screenWidth;
    s.ScreenHeight = screenHeight;
    s.Text1Enabled = text1Enabled;
    s.List1RowSelected = list1RowSelected;
    s.Command5Enabled = command5;
    return s;
  }
  void SetCommand3Enabled(bool e) override { command3 = e; }
  void SetCommand4Enabled(bool e) override { command4 = e; }
  void SetCommand5Enabled(bool e) override { command5 = e; }
  void SetCommand5Caption(const Text& c) override { command5Caption = c; }
  void SetLabel6(const Text& t) override { label6 = t; }
  void SetLabel8(const Text& t) override { label8 = t; }
  void SetTimer2Interval(int ms) override {
    timer2Interval = ms;
    // Zero or less is stored but not counted: 500, 0, 500 gives two arms, and so does 500 twice in
    // a row.
    if (ms > 0) ++timer2Arms;
  }
};

}  // namespace tarvik::testing
