// The hourly chime: on the full hour a sound, and for three seconds the time in the title bar of
// the foreground window, whose own title comes back afterwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/files.h"
#include "core/program_layout.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/sound_player.h"
#include "settings/key_writer.h"
#include "core/window_system.h"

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
  // The sound is one of the files the program ships, looked up in `layout`.
  HourlyChime(ChimeServices services, ProgramLayout layout) : s_(services), layout_(std::move(layout)) {}

  // The chime step of a watch cycle. Does nothing unless `chimeMode` is "ON" and the time of day
  // is a full hour; then it returns only after the announcement's three seconds.
  void Step(const Text& chimeMode);

 private:
  void PlaySound();
  void Announce();

  ChimeServices s_;
  ProgramLayout layout_;
  Text lastStroke_;  // date and time of the hour last struck
};

// JIHO clicked: the check mark turns over, and the new state, "ON" or "OFF", is written to
// JihoMod and becomes `chimeMode`.
void ClickJIHO(bool& checkMark, Text& chimeMode, const KeyWriter& writeKey);

}  // namespace tarvik
