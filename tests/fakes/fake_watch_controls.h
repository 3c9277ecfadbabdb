// The main window as the watch cycle sees it: option values a test sets, and what the cycle shows.
#pragma once

#include <array>

#include "resources/texts.h"
#include "watch/watch_controls.h"

namespace tarvik::testing {

struct FakeWatchControls : WatchControls {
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
  Text command5Caption = texts::kCommand5Target;
  Text label6 = U"-", label8 = U"-";
  int timer2Interval = 0;
  int timer2Arms = 0;  // times it was started or started again

  bool CheckTicked(int n) const override { return checks.at(static_cast<std::size_t>(n)); }
  Text MaxResetMode() const override { return maxResetMode; }
  Text ListChanged() const override { return listChanged; }
  int DelaySeconds() const override { return delaySeconds; }
  std::int32_t OffsetLeft() const override { return offsetLeft; }
  std::int32_t OffsetTop() const override { return offsetTop; }
  Text BesideRight() const override { return besideRight; }
  Text BesideBelow() const override { return besideBelow; }
  std::int32_t ScreenWidth() const override { return screenWidth; }
  std::int32_t ScreenHeight() const override { return screenHeight; }
  bool Text1Enabled() const override { return text1Enabled; }
  bool List1RowSelected() const override { return list1RowSelected; }
  bool Command5Enabled() const override { return command5; }
  void SetCommand3Enabled(bool e) override { command3 = e; }
  void SetCommand4Enabled(bool e) override { command4 = e; }
  void SetCommand5Enabled(bool e) override { command5 = e; }
  void SetCommand5Caption(const Text& c) override { command5Caption = c; }
  void SetLabel6(const Text& t) override { label6 = t; }
  void SetLabel8(const Text& t) override { label8 = t; }
  void SetTimer2Interval(int ms) override {
    timer2Interval = ms;
    if (ms > 0) ++timer2Arms;
  }
};

}  // namespace tarvik::testing
