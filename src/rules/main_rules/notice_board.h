// The notices of problems: when one is shown in a message box, and which ones the main window's
// notices menu lists until they are over.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "core/notice.h"
#include "core/text.h"

namespace tarvik {

enum class NoticeWay {
  Box,           // a message box (style 48) over the main window
  Notification,  // a desktop notification: the program is ending, no box could wait for the user
};

struct DueNotice {
  Notice notice;
  NoticeWay way = NoticeWay::Box;
};

class NoticeBoard {
 public:
  // Takes a report; true when it changes its problem's state (the first report of a topic, or a
  // line other than the topic's last), which is then written on stderr. A change of an open
  // problem is due once in a box, and takes the place of its topic's box not yet shown; a solved
  // problem leaves the list, and its box not yet shown is dropped.
  bool Post(const Notice& notice);

  // The program is ending: what is due from now on goes as a desktop notification.
  void Ending() { ending_ = true; }

  // The next notice to show, in the order they came.
  std::optional<DueNotice> TakeDue();
  bool HasDue() const { return !due_.empty(); }

  // The open problems, in the order they were first reported.
  const std::vector<Notice>& Open() const { return open_; }

 private:
  std::vector<Notice> open_;
  // The last line of each topic reported so far, open or solved.
  std::vector<Notice> last_;
  std::deque<Notice> due_;
  bool ending_ = false;
};

// The title of a notice's box and its item in the notices menu.
Text NoticeTitle(NoticeTopic topic);
// The text of a notice's box: the line without the program's name in front.
Text NoticeText(const Notice& notice);

}  // namespace tarvik
