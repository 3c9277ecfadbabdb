// The rules of the delay dialog and the offset dialog: number boxes clamped to their range in
// place, scroll bars that follow them, and Set writing the profile and the program-wide values.
// Closing without Set writes nothing: these objects hold the dialogs' values until then.
#pragma once

#include "dialog_rules/number_box.h"
#include "settings/key_writer.h"

namespace tarvik {

inline constexpr int kDelayMin = 1;
inline constexpr int kDelayMax = 60;
inline constexpr int kOffsetMin = 0;
inline constexpr int kOffsetMax = 1000;

class DelayDialogRules {
 public:
  // Load: the box shows `delaySeconds` as corrected by its change rule.
  explicit DelayDialogRules(int delaySeconds);

  NumberBox& Text1() { return text1_; }
  const NumberBox& Text1() const { return text1_; }

  // Set: SetTime as typed (trimmed), the delay as its rounded value.
  void Set(int& delaySeconds, const KeyWriter& write) const;

 private:
  NumberBox text1_;
};

struct OffsetValues {
  int& offsetLeft;
  int& offsetTop;
  Text& besideRight;
  Text& besideBelow;
};

class OffsetDialogRules {
 public:
  explicit OffsetDialogRules(int offsetLeft, int offsetTop, const Text& besideRight, const Text& besideBelow);

  NumberBox& Text1() { return text1_; }
  NumberBox& Text2() { return text2_; }
  const NumberBox& Text1() const { return text1_; }
  const NumberBox& Text2() const { return text2_; }

  // A line-up check box disables its offset box while it is checked; the scroll bar stays usable.
  void SetCheck1(bool checked) { check1_ = checked; }
  void SetCheck2(bool checked) { check2_ = checked; }
  bool Check1() const { return check1_; }
  bool Check2() const { return check2_; }
  bool Text1Enabled() const { return !check1_; }
  bool Text2Enabled() const { return !check2_; }

  // Set: both offsets (even from disabled boxes) and both line-up switches.
  void Set(const OffsetValues& values, const KeyWriter& write) const;

 private:
  NumberBox text1_;
  NumberBox text2_;
  bool check1_ = false;
  bool check2_ = false;
};

}  // namespace tarvik
