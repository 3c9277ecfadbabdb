#include "main_rules/notice_board.h"

#include <algorithm>
#include <string_view>

#include "resources/texts.h"

namespace tarvik {

namespace {

template <typename List>
auto FindTopic(List& list, NoticeTopic topic) {
  return std::find_if(list.begin(), list.end(), [topic](const Notice& n) { return n.topic == topic; });
}

}  // namespace

bool NoticeBoard::Post(const Notice& notice) {
  const auto last = FindTopic(last_, notice.topic);
  if (last != last_.end() && last->line == notice.line && last->solved == notice.solved) return false;
  if (last == last_.end()) {
    last_.push_back(notice);
  } else {
    *last = notice;
  }
  const auto waiting = FindTopic(due_, notice.topic);
  if (waiting != due_.end()) due_.erase(waiting);
  const auto open = FindTopic(open_, notice.topic);
  if (notice.solved) {
    if (open != open_.end()) open_.erase(open);
    return true;
  }
  if (open == open_.end()) {
    open_.push_back(notice);
  } else {
    *open = notice;
  }
  due_.push_back(notice);
  return true;
}

std::optional<DueNotice> NoticeBoard::TakeDue() {
  if (due_.empty()) return std::nullopt;
  DueNotice next{due_.front(), ending_ ? NoticeWay::Notification : NoticeWay::Box};
  due_.pop_front();
  return next;
}

Text NoticeTitle(NoticeTopic topic) {
  switch (topic) {
    case NoticeTopic::WindowSystem:
      return texts::kNoticeWindowSystemTitle;
    case NoticeTopic::KWinScript:
      return texts::kNoticeKWinScriptTitle;
    case NoticeTopic::GnomeExtension:
      return texts::kNoticeGnomeExtensionTitle;
    case NoticeTopic::BusName:
      return texts::kNoticeBusNameTitle;
    case NoticeTopic::InstanceGuard:
      return texts::kNoticeInstanceGuardTitle;
    case NoticeTopic::UnsavedEdits:
      return texts::kNoticeUnsavedEditsTitle;
    case NoticeTopic::Sway:
      return texts::kNoticeSwayTitle;
    case NoticeTopic::Pointer:
      return texts::kNoticePointerTitle;
  }
  return texts::kNoticeWindowSystemTitle;
}

Text NoticeText(const Notice& notice) {
  std::string_view line = notice.line;
  constexpr std::string_view kProgram = "tarvik32: ";
  if (line.starts_with(kProgram)) line.remove_prefix(kProgram.size());
  return text::FromUtf8(line);
}

}  // namespace tarvik
