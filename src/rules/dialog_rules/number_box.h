// A number box paired with a vertical scroll bar that steps it. Setting the box's text runs the
// box's change rule; setting the scroll bar to a new value writes that value into the box, which
// runs the change rule again. Setting either to what it already holds runs nothing, as with the
// controls themselves.
#pragma once

#include "core/text.h"

namespace tarvik {

// The number a box holds: the number its text begins with, blanks ignored; 0 when none.
double BoxValue(const Text& text);
// What a number box takes of a text the user typed or pasted: its digits, in order, full-width
// digits (as Japanese input methods type them) as ASCII ones; everything else is dropped, so
// "2.5" gives "25", "1-3" gives "13" and "１２" gives "12". The range clamp then applies.
Text TypedDigits(const Text& typed);
// A number as the box shows it: decimal, without blanks, a fraction only when it has one.
Text NumberText(double value);

class NumberBox {
 public:
  // How the change rule treats a value inside the range.
  enum class Correction {
    OutOfRangeOnly,  // an in-range text stays as typed ("2.5", letters reading 0)
    Always,          // the text always becomes the value as a number
  };

  NumberBox(int lo, int hi, Correction correction, Text text, int scroll);

  void SetText(const Text& text);
  void SetScroll(int value);

  const Text& GetText() const { return text_; }
  int Scroll() const { return scroll_; }
  // The value the change rule took last (the size of the font dialog's sample).
  double Value() const { return value_; }
  int Lo() const { return lo_; }
  int Hi() const { return hi_; }

 private:
  void Changed();

  int lo_, hi_;
  Correction correction_;
  Text text_;
  int scroll_;
  double value_ = 0;
};

}  // namespace tarvik
