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
  const WindowHandle w = windows.GetForegroundWindow();
  // The title as the buffer holds it: before the first NUL, at most 249 bytes, whole characters.
  Text title = windows.GetWindowText(w);
  title = title.substr(0, title.find(U'\0'));
  const std::string utf8 = text::ToUtf8(title);
  const Text saved = text::FromUtf8(text::Utf8Prefix(utf8, kChimeTitleBufferBytes - 1));
  if (saved.empty()) return;

  const double start = s_.clock.SecondsSinceMidnight();
  const Text announcement = HourAnnouncement(TimeOfDayText(s_.clock.Now()));
  if (!windows.IsWindow(w)) return;
  windows.SetWindowText(w, announcement);

  const double end = start + kAnnouncementSeconds;
  for (;;) {
    const double now = s_.clock.SecondsSinceMidnight();
    // A clock set back during the wait ends it rather than stretching it.
    if (now >= end || now < start) break;
    const int ms = static_cast<int>(std::ceil((end - now) * 1000.0));
    s_.wait.HandleEventsFor(std::clamp(ms, 1, kAnnouncementSeconds * 1000));
  }

  // What happened to the window during the wait is taken in before it is asked for.
  windows.BeginTick();
  if (windows.IsWindow(w)) windows.SetWindowText(w, saved);
}

void ClickJIHO(bool& checkMark, Text& chimeMode, const KeyWriter& writeKey) {
  checkMark = !checkMark;
  const Text value = OnOff(checkMark);
  writeKey(profile_key::JihoMod, value);
  chimeMode = value;
}

}  // namespace tarvik
