// Fakes of the extras' services: a clock the test sets, a timer that lets the fake time pass, a
// sound player and a program starter that record what they were asked to do.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ports/clock.h"
#include "extras/hourly_chime.h"
#include "ports/program_starter.h"
#include "ports/desktop_notifier.h"
#include "ports/sound_player.h"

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

// A timer that fires when the test lets the time pass: RunOut() moves the fake clock on to each
// firing in turn, runs `during` first (as the program's other events would), and fires.
class FakeTimer : public OneShotTimer {
 public:
  explicit FakeTimer(FakeClock& clock) : clock_(clock) {}
  void Start(int milliseconds, std::function<void()> due) override {
    pendingMs = milliseconds;
    due_ = std::move(due);
  }
  void Stop() override { due_ = nullptr; }
  bool Pending() const { return due_ != nullptr; }
  // Fires until no call is to come; at most `firings`.
  void RunOut(int firings = 100) {
    while (due_ && firings-- > 0) {
      ++fired;
      if (during) during();
      clock_.Advance(pendingMs / 1000.0);
      auto due = std::move(due_);
      due_ = nullptr;
      due();
    }
  }

  std::function<void()> during;
  int pendingMs = 0;
  int fired = 0;

 private:
  FakeClock& clock_;
  std::function<void()> due_;
};

class RecordingSound : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

class RecordingNotifier : public DesktopNotifier {
 public:
  void Notify(const Text& body) override { shown.push_back(body); }
  std::vector<Text> shown;
};

// Starts pretend programs, as the real starter would find them: by default one that forks what
// it starts and exits at once (ended before anyone asks); one that runs until the test ends it
// (a locker waiting to be unlocked); or nothing at all (a command that cannot start). Records
// the command lines.
class RecordingStarter : public ProgramStarter {
 public:
  enum class Program { ForksAndExits, RunsUntilEnded, CannotStart };

  std::unique_ptr<StartedProgram> Start(const std::string& commandLine) override {
    started.push_back(commandLine);
    if (program == Program::CannotStart) return nullptr;
    running_ = std::make_shared<bool>(program == Program::RunsUntilEnded);
    return std::make_unique<Started>(running_);
  }
  // The program of the last start ends.
  void EndProgram() {
    if (running_) *running_ = false;
  }

  Program program = Program::ForksAndExits;
  std::vector<std::string> started;

 private:
  class Started : public StartedProgram {
   public:
    explicit Started(std::shared_ptr<bool> running) : running_(std::move(running)) {}
    bool Running() override { return *running_; }

   private:
    std::shared_ptr<bool> running_;
  };
  std::shared_ptr<bool> running_;
};

}  // namespace tarvik::testing
