// Fakes of the extras' services: a clock the test sets, a wait that lets the fake time pass, a
// sound player and a program starter that record what they were asked to do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "extras/hourly_chime.h"
#include "platform/program_starter.h"
#include "platform/sound_player.h"

namespace tarvik::testing {

// Stands still until the test, or a wait, moves it on.
class FakeClock : public Clock {
 public:
  void Set(LocalTime t, double partOfSecond = 0) {
    time = t;
    fraction = partOfSecond;
  }
  // Moves on within the day.
  void Advance(double seconds) {
    double s = SecondsSinceMidnight() + seconds;
    if (s < 0) s = 0;
    const int whole = static_cast<int>(s);
    fraction = s - whole;
    time.hour = whole / 3600;
    time.minute = whole / 60 % 60;
    time.second = whole % 60;
  }
  LocalTime Now() override { return time; }
  double SecondsSinceMidnight() override { return time.hour * 3600.0 + time.minute * 60.0 + time.second + fraction; }

  LocalTime time;
  double fraction = 0;
};

// Each wait moves the fake clock on by the time asked for; `during` runs at every wait, as the
// program's other events would.
class FakeEventWait : public EventWait {
 public:
  explicit FakeEventWait(FakeClock& clock) : clock_(clock) {}
  void HandleEventsFor(int milliseconds) override {
    ++waits;
    waitedMs += milliseconds;
    if (during) during();
    clock_.Advance(milliseconds / 1000.0);
  }

  std::function<void()> during;
  int waits = 0;
  long waitedMs = 0;

 private:
  FakeClock& clock_;
};

class RecordingSound : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

class RecordingStarter : public ProgramStarter {
 public:
  bool Start(const std::string& commandLine) override {
    started.push_back(commandLine);
    return true;
  }
  std::vector<std::string> started;
};

}  // namespace tarvik::testing
