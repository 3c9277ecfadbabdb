// The root's _NET_ACTIVE_WINDOW changes reach the program twice: on the layer's own connection and
// on the toolkit's, in the server's order on each, either of them first. The second notice of a
// change says nothing new: the active window was read again after the first. A notice carries
// the server time of its change; changes within one millisecond are told apart by their count.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>

namespace tarvik::x11 {

class ActiveWindowNotices {
 public:
  enum Source { kOwn = 0, kToolkit = 1 };

  // Whether the notice is of a change that neither connection has told of yet.
  bool Take(Source source, xcb_timestamp_t time) {
    Count& seen = seen_[source];
    if (seen.count == 0 || seen.time != time) seen = {time, 0};
    ++seen.count;
    if (taken_.count != 0) {
      // Server times wrap around after 49 days.
      const auto ahead = static_cast<std::int32_t>(time - taken_.time);
      if (ahead < 0 || (ahead == 0 && seen.count <= taken_.count)) return false;
    }
    taken_ = seen;
    return true;
  }

 private:
  struct Count {
    xcb_timestamp_t time = 0;
    std::uint32_t count = 0;  // notices at that time
  };
  std::array<Count, 2> seen_{};
  Count taken_;
};

}  // namespace tarvik::x11
