// What the benchmark's probe inside the compositor has written: one line per event of a window
// ("tarvik-bench", kind, time, window id, title, frame "x y w h", tab-separated), read as the
// file grows. Kinds: added (shown as it is added), added-unshown (shown later), shown, frame,
// caption, unseen (fully transparent), seen (visible again), removed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ports/window_system.h"

namespace tarvik::bench {

struct ProbeEvent {
  std::string kind;
  std::int64_t us = 0;  // the compositor's clock
  Rect frame;
};

struct ProbedWindow {
  std::string id;
  std::string firstTitle, title;
  std::vector<ProbeEvent> events;
  bool removed = false;

  // The first event at which the window was on the screen.
  const ProbeEvent* FirstShown() const;
  // The first event at which its frame was `target`.
  const ProbeEvent* FirstAt(const Rect& target) const;
  // When it was first seen: where it was made unseen as it was shown (held by the compositor
  // until it was placed), the first "seen" after that; else when it was shown. -1 when it was
  // not shown, or not seen again.
  std::int64_t FirstSeenUs() const;
  Rect Frame() const { return events.empty() ? Rect{} : events.back().frame; }
};

class ProbeLog {
 public:
  // `path`: the file the probe writes to (read from its start); `usPerUnit`: microseconds per
  // unit of its times.
  ProbeLog(std::string path, std::int64_t usPerUnit) : path_(std::move(path)), usPerUnit_(usPerUnit) {}
  const std::string& path() const { return path_; }
  // Takes the lines written since the last call.
  void Read();
  // The window whose first title was `title` (the newest such one); nullptr when the probe has not
  // seen it.
  const ProbedWindow* ByFirstTitle(const std::string& title) const;
  const ProbedWindow* ById(const std::string& id) const;
  // Whether a window with a title that starts with `prefix` is open.
  bool AnyOpenTitled(const std::string& prefix) const;
  // Parses one line; false when it is not the probe's.
  bool Take(const std::string& line);

 private:
  std::string path_;
  std::int64_t usPerUnit_;
  std::uint64_t offset_ = 0;
  std::string partial_;
  std::map<std::string, ProbedWindow> windows_;
  std::map<std::string, std::string> byFirstTitle_;
};

}  // namespace tarvik::bench
