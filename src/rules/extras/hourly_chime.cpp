#include "extras/hourly_chime.h"

#include <algorithm>
#include <cmath>

#include "core/on_off.h"
#include "extras/clock_line.h"
#include "resources/texts.h"

namespace tarvik {

Text HourAnnouncement(const Text& timeOfDay) {
  return timeOfDay.substr(0, 2) + texts::kChimeAfterHour + timeOfDay.substr(3, 2) + texts::kChimeAfterMinute;
}

void HourlyChime::Step(const Text& chimeMode) {
  if (!IsOn(chimeMode)) return;
  const LocalTime now = s_.clock.Now();
  const Text time = TimeOfDayText(now);
  if (time.size() < 5 || time.substr(time.size() - 5) != U"00:00") return;
  // Quick placement can run a second cycle within the same second: each hour is struck once.
  const Text stroke = ClockLineText(now);
  if (stroke == lastStroke_) return;
  lastStroke_ = stroke;
  // An announcement of an earlier hour still shown (the clock was put forward) ends first.
  EndAnnouncement();
  PlaySound();
  Announce();
}

void HourlyChime::PlaySound() {
  // Played only when the directory search gives back exactly this name.
  const auto found = FindShippedFile(s_.files, layout_, kChimeSoundName);
  if (found && found->name == kChimeSoundName) s_.sound.PlayAsync(found->Path());
}

void HourlyChime::Announce() {
  WindowSystem& windows = s_.windows;
  if (!windows.CanSetWindowText()) {
    if (s_.notifier != nullptr) s_.notifier->Notify(HourAnnouncement(TimeOfDayText(s_.clock.Now())));
    return;
  }
  const WindowHandle w = windows.GetForegroundWindow();
  // A window without a title gets no announcement. What is kept for restoring is every form the
  // window system stores the title in, whole: it is another program's data.
  if (windows.GetWindowText(w).empty()) return;
  auto saved = windows.SaveTitle(w);
  if (!saved) return;

  const double start = s_.clock.SecondsSinceMidnight();
  const Text announcement = HourAnnouncement(TimeOfDayText(s_.clock.Now()));
  if (!windows.IsWindow(w)) return;
  windows.SetWindowText(w, announcement);
  showing_ = Showing{w, std::move(saved), announcement, start};
  s_.timer.Start(kAnnouncementSeconds * 1000, [this] { Due(); });
}

void HourlyChime::Due() {
  if (!showing_) return;
  const double end = showing_->start + kAnnouncementSeconds;
  const double now = s_.clock.SecondsSinceMidnight();
  // A timer may fire a little early by the clock of the day; a clock set back ends the
  // announcement rather than stretching it.
  if (now < end && now >= showing_->start) {
    const int ms = static_cast<int>(std::ceil((end - now) * 1000.0));
    s_.timer.Start(std::clamp(ms, 1, kAnnouncementSeconds * 1000), [this] { Due(); });
    return;
  }
  EndAnnouncement();
}

void HourlyChime::EndAnnouncement() {
  if (!showing_) return;
  const Showing showing = std::move(*showing_);
  showing_.reset();
  s_.timer.Stop();
  WindowSystem& windows = s_.windows;
  // What happened to the window meanwhile is taken in before it is asked for.
  windows.BeginTick();
  // Only where the announcement still shows: a title the window gave itself since is its own.
  if (windows.IsWindow(showing.window) && windows.GetWindowText(showing.window) == showing.announcement) {
    windows.RestoreTitle(showing.window, *showing.saved);
  }
}

void ClickJIHO(bool& checkMark, Text& chimeMode, const KeyWriter& writeKey) {
  checkMark = !checkMark;
  const Text value = OnOff(checkMark);
  writeKey(profile_key::JihoMod, value);
  chimeMode = value;
}

}  // namespace tarvik
