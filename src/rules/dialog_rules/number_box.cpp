#include "dialog_rules/number_box.h"

#include <charconv>
#include <cmath>

namespace tarvik {

double BoxValue(const Text& text) { return text::ReadNumber(text); }

Text TypedDigits(const Text& typed) {
  Text digits;
  for (const char32_t c : typed) {
    if (c >= U'0' && c <= U'9') {
      digits += c;
    } else if (c >= U'０' && c <= U'９') {
      digits += static_cast<char32_t>(U'0' + (c - U'０'));
    }
  }
  return digits;
}

Text NumberText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return text::FromUtf8(std::to_string(static_cast<long long>(value)));
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return text::FromUtf8(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

NumberBox::NumberBox(int lo, int hi, Correction correction, Text text, int scroll)
    : lo_(lo), hi_(hi), correction_(correction), text_(std::move(text)), scroll_(scroll), value_(BoxValue(text_)) {}

void NumberBox::SetText(const Text& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
}

void NumberBox::SetScroll(int value) {
  if (value < lo_) value = lo_;
  if (value > hi_) value = hi_;
  if (value == scroll_) return;
  scroll_ = value;
  SetText(NumberText(value));
}

void NumberBox::Changed() {
  double v = BoxValue(text_);
  if (v < lo_) {
    v = lo_;
    if (correction_ == Correction::OutOfRangeOnly) SetText(NumberText(v));
  }
  if (v > hi_) {
    v = hi_;
    if (correction_ == Correction::OutOfRangeOnly) SetText(NumberText(v));
  }
  if (correction_ == Correction::Always) SetText(NumberText(v));
  value_ = v;
  SetScroll(text::RoundToInt32(v));
}

}  // namespace tarvik
