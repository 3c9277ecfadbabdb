// The hourly chime: on the full hour a sound, and for three seconds the time in the title bar of
// the foreground window, whose own title comes back afterwards. Where no title can be changed
// (a Wayland desktop), the time comes as a desktop notification, and the step does not wait.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ports/files.h"
#include "core/program_layout.h"
#include "core/text.h"
#include "ports/clock.h"
#include "ports/desktop_notifier.h"
#include "ports/sound_player.h"
#include "settings/key_writer.h"
#include "ports/window_system.h"

namespace tarvik {

// Calls back once, from the program's event loop, after a while.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Calls `due` once after about `milliseconds`; a call still to come is replaced.
  virtual void Start(int milliseconds, std::function<void()> due) = 0;
  virtual void Stop() = 0;
};

// The sound file, beside the program; its name must come back from the directory exactly so.
inline constexpr char kChimeSoundName[] = "TK_ALARM.WAV";
inline constexpr int kAnnouncementSeconds = 3;

// "hh 時 mm 分 だよ～" from a time of day "hh:mm:ss".
Text HourAnnouncement(const Text& timeOfDay);

struct ChimeServices {
  WindowSystem& windows;
  Files& files;
  SoundPlayer& sound;
  Clock& clock;
  OneShotTimer& timer;
  // Where the window system cannot change titles, the hour is announced here instead.
  DesktopNotifier* notifier = nullptr;
};

class HourlyChime {
 public:
  // The sound is one of the files the program ships, looked up in `layout`.
  HourlyChime(ChimeServices services, ProgramLayout layout) : s_(services), layout_(std::move(layout)) {}

  // The chime step of a watch cycle. Does nothing unless `chimeMode` is "ON" and the time of day
  // is a full hour; then it plays the sound, puts the announcement into the foreground window's
  // title and returns at once. The timer puts the window's own title back three seconds later,
  // while the program goes on meanwhile (cycles, clicks, dialogs, menus).
  void Step(const Text& chimeMode);
  // The program is ending: an announcement still shown ends now, and its window gets its own
  // title back before this returns. A window that has given itself a new title meanwhile (a
  // terminal, a browser) keeps that one.
  void EndAnnouncement();
  bool Announcing() const { return showing_.has_value(); }

 private:
  void PlaySound();
  void Announce();
  void Due();

  struct Showing {
    WindowHandle window = 0;
    std::unique_ptr<WindowSystem::SavedTitle> saved;
    Text announcement;  // the title shown in its place
    double start = 0;   // seconds since midnight
  };

  ChimeServices s_;
  ProgramLayout layout_;
  Text lastStroke_;  // date and time of the hour last struck
  std::optional<Showing> showing_;
};

// JIHO clicked: the check mark turns over, and the new state, "ON" or "OFF", is written to
// JihoMod and becomes `chimeMode`.
void ClickJIHO(bool& checkMark, Text& chimeMode, const KeyWriter& writeKey);

}  // namespace tarvik
