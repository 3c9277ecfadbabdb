/*
 * Turns the probe's growing text file into a history of events for each window. Read fetches what
 * was appended since the last call and cuts it into lines, Take parses a line and files it under
 * its window id, and the lookups search only what has been taken so far. A returned window pointer
 * stays good across later reads, because map nodes do not move; an event pointer may not, because
 * the window's vector can grow.
 */
#include "probe_log.h"

#include <fstream>
#include <sstream>

namespace tarvik::bench {

const ProbeEvent* ProbedWindow::FirstShown() const {
  for (const ProbeEvent& e : events) {
    // Whole kinds are compared, so "added-unshown" does not count here.
    if (e.kind == "added" || e.kind == "shown") return &e;
  }
  return nullptr;
}

// Looks at the frame alone, whatever the event's kind, so the match can come before the window was
// shown.
const ProbeEvent* ProbedWindow::FirstAt(const Rect& target) const {
  for (const ProbeEvent& e : events) {
    if (e.frame == target) return &e;
  }
  return nullptr;
}

// Shown at 10000, unseen at 11500 and seen at 40000 gives 40000. With unseen at 13000, more than
// 2000 us after the showing, the window counts as seen at 10000.
std::int64_t ProbedWindow::FirstSeenUs() const {
  const ProbeEvent* shown = FirstShown();
  if (shown == nullptr) return -1;
  bool unseen = false;
  for (const ProbeEvent& e : events) {
    // Made unseen before it was shown, or as the compositor showed it.
    if (e.kind == "unseen" && (&e < shown || e.us - shown->us <= 2000)) unseen = true;
    if (e.kind == "seen" && unseen && &e > shown) return e.us;
  }
  return unseen ? -1 : shown->us;
}

void ProbeLog::Read() {
  std::ifstream in(path_, std::ios::binary);
  // The probe may not have created the file yet; the offset is untouched, so a later call starts
  // from the beginning.
  if (!in) return;
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  offset_ += chunk.size();
  partial_ += chunk;
  // A last line without its newline stays in partial_ until a later read brings the rest.
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    Take(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
}

bool ProbeLog::Take(const std::string& line) {
  // The compositor may put a prefix of its own before a script's output.
  const auto at = line.find("tarvik-bench\t");
  if (at == std::string::npos) return false;
  std::istringstream fields(line.substr(at));
  std::string tag, kind, time, id, title, frame;
  std::getline(fields, tag, '\t');
  std::getline(fields, kind, '\t');
  std::getline(fields, time, '\t');
  std::getline(fields, id, '\t');
  std::getline(fields, title, '\t');
  std::getline(fields, frame);
  std::istringstream g(frame);
  int x = 0, y = 0, w = 0, h = 0;
  // This check and the one on the time come before windows_ is touched, so a rejected line leaves
  // no empty window behind.
  if (!(g >> x >> y >> w >> h) || id.empty()) return false;
  std::int64_t units = 0;
  try {
    units = std::stoll(time);
  } catch (...) {
    return false;
  }
  ProbedWindow& window = windows_[id];
  window.id = id;
  // A window may be created before its client has given it a title.
  if (window.firstTitle.empty() && !title.empty()) {
    window.firstTitle = title;
    // A later window with the same first title replaces the earlier id here; the earlier one can
    // still be reached by its id.
    byFirstTitle_[title] = id;
  }
  window.title = title;
  // The log gives a size, Rect holds edges: "30 40 400 300" becomes 30, 40, 430, 340.
  window.events.push_back({kind, units * usPerUnit_, Rect{x, y, x + w, y + h}});
  if (kind == "removed") window.removed = true;
  return true;
}

const ProbedWindow* ProbeLog::ByFirstTitle(const std::string& title) const {
  const auto found = byFirstTitle_.find(title);
  return found == byFirstTitle_.end() ? nullptr : ById(found->second);
}

const ProbedWindow* ProbeLog::ById(const std::string& id) const {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : &found->second;
}

bool ProbeLog::AnyOpenTitled(const std::string& prefix) const {
  for (const auto& [id, window] : windows_) {
    // Searching backwards from position 0 can match only at the start of the title.
    if (!window.removed && window.title.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace tarvik::bench
