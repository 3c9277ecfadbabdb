// The hourly chime: on the full hour a sound, and for three seconds the time in the title bar of
// the foreground window, whose own title comes back afterwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/files.h"
#include "core/texts.h"
#include "extras/clock.h"
#include "platform/sound_player.h"
#include "watch/window_system.h"

namespace tarvik {

// Lets time pass while the program's own events (clicks, menus, other timers) are handled.
class EventWait {
 public:
  virtual ~EventWait() = default;
  // Handles events for about `milliseconds`, then returns.
  virtual void HandleEventsFor(int milliseconds) = 0;
};

// The sound file, beside the program; its name must come back from the directory exactly so.
inline constexpr char kChimeSoundName[] = "TK_ALARM.WAV";
// Bytes the title buffer holds, its NUL included.
inline constexpr std::size_t kChimeTitleBufferBytes = 250;
inline constexpr int kAnnouncementSeconds = 3;

// "hh 時 mm 分 だよ～" from a time of day "hh:mm:ss".
Text HourAnnouncement(const Text& timeOfDay);

struct ChimeServices {
  WindowSystem& windows;
  Files& files;
  SoundPlayer& sound;
  Clock& clock;
  EventWait& wait;
};

class HourlyChime {
 public:
  // `programDir` ends in "/".
  HourlyChime(ChimeServices services, std::string programDir)
      : s_(services), programDir_(std::move(programDir)) {}

  // The chime step of a watch cycle. Does nothing unless `chimeMode` is "ON" and the time of day
  // is a full hour; then it returns only after the announcement's three seconds.
  void Step(const Text& chimeMode);

 private:
  void PlaySound();
  void Announce();

  ChimeServices s_;
  std::string programDir_;
};

// JIHO clicked: the check mark turns over, and the new state, "ON" or "OFF", is written to
// JihoMod and becomes `chimeMode`.
void ClickJIHO(bool& checkMark, Text& chimeMode,
               const std::function<void(std::string_view key, const Text& value)>& writeKey);

}  // namespace tarvik
