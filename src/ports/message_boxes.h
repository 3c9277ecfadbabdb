// Modal message boxes: every message of the program goes through this one seam.
#pragma once

#include "core/text.h"

namespace tarvik {

enum class MessageStyle {
  Exclamation = 48,  // warning icon, OK
  Question = 36,     // question icon, Yes and No
};

inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box modally and returns the answer (kAnswerOk, kAnswerYes or kAnswerNo).
  virtual int Show(const Text& text, const Text& title, MessageStyle style) = 0;
  // A notice that comes unasked, at any moment: an OK box (style 48) that leaves the keyboard
  // where it is, so that a key meant for another program does not close it unread.
  virtual void ShowNotice(const Text& text, const Text& title) { Show(text, title, MessageStyle::Exclamation); }
};

}  // namespace tarvik
