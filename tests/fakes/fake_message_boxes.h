// Message boxes that record what was shown and answer from a queue (Yes when it runs dry).
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ports/message_boxes.h"

namespace tarvik::testing {

struct ShownMessage {
  Text text;
  Text title;
  MessageStyle style;
};

class FakeMessageBoxes : public MessageBoxes {
 public:
  int Show(const Text& text, const Text& title, MessageStyle style) override {
    shown.push_back({text, title, style});
    if (onShow) onShow(shown.back());
    if (style == MessageStyle::Exclamation) return kAnswerOk;
    if (answers.empty()) return kAnswerYes;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<ShownMessage> shown;
  std::deque<int> answers;
  std::function<void(const ShownMessage&)> onShow;
};

}  // namespace tarvik::testing
