// A private KWin for a test: kwin_wayland on a virtual output (no GPU, software compositing) with
// XWayland, in a D-Bus session of its own, with HOME and the XDG directories in a scratch
// directory, where KWin writes its configuration. Everything started here ends with the object.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ports/window_system.h"
#include "support/child_process.h"

namespace tarvik::testing {

// One line of the test probe (probe.js) in KWin's output: what happened to a window and its
// frame then.
struct ProbeLine {
  std::string kind;  // added, shown, frame, unseen, seen
  long long ms = 0;
  Rect frame;
};
// The probe's lines in `log` of the window titled `caption`.
std::vector<ProbeLine> ProbeLines(const std::string& log, const std::string& caption);

class KWinSession {
 public:
  // Starts KWin with `outputs` virtual outputs of 1280x800 and waits until it has published
  // its session: the bus address, the Wayland socket and the Xwayland display.
  explicit KWinSession(int outputs = 1);
  ~KWinSession();
  KWinSession(const KWinSession&) = delete;
  KWinSession& operator=(const KWinSession&) = delete;

  bool ok() const { return !env_.empty(); }
  // Why it is not ok (the end of KWin's output).
  std::string error() const;
  // DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, DISPLAY, XAUTHORITY and XDG_RUNTIME_DIR of the session.
  const std::map<std::string, std::string>& env() const { return env_; }
  // Puts the session's variables into this process's environment (before the first bus use).
  void Enter() const;
  const std::string& dir() const { return dir_.path(); }
  // KWin's output so far (its scripts' prints among it).
  std::string Log() const;
  // Loads and runs a KWin script of the test's own through the session's bus (qdbus); false
  // when KWin refused it.
  bool RunScript(const std::string& path, const std::string& name) const;
  // KWin's scripting call `method` (loadScript, unloadScript, isScriptLoaded) with string
  // arguments, through dbus-send; its answer as dbus-send prints it ("int32 3", "boolean true").
  std::string Scripting(const std::string& method, const std::vector<std::string>& args) const;
  // Whether the program's script is loaded in KWin, under any of the names the program uses.
  bool ProgramScriptLoaded() const;
  // Unloads the program's script, under whichever of its names it was loaded.
  void UnloadProgramScript() const;
  // Makes the window titled `caption` KWin's active window, as a user's click would (through a
  // script of its own); false when KWin did not run it.
  bool Activate(const std::string& caption);

 private:
  TempDir dir_;
  ChildProcess process_;
  std::map<std::string, std::string> env_;
  int scripts_ = 0;
};

// One KWin for the whole run of a test program (a process's bus connection and its Qt display
// last as long as the process): `outputs` virtual outputs; `enter` puts its variables into this
// process's environment; `script`, when given, is a KWin script of the test's own run once KWin
// is up, under the name "tarvik-probe".
class KWinEnvironment : public ::testing::Environment {
 public:
  struct Options {
    int outputs = 1;
    bool enter = true;
    std::string script;
  };
  explicit KWinEnvironment(Options options) : options_(std::move(options)) {}

  void SetUp() override {
    session_ = std::make_unique<KWinSession>(options_.outputs);
    ASSERT_TRUE(session_->ok()) << session_->error();
    if (!options_.script.empty()) {
      ASSERT_TRUE(session_->RunScript(options_.script, "tarvik-probe")) << session_->error();
    }
    if (options_.enter) session_->Enter();
    current_ = session_.get();
  }
  void TearDown() override {
    current_ = nullptr;
    session_.reset();
  }
  // The session while it runs; nullptr when it did not start.
  static KWinSession* Session() { return current_; }

 private:
  Options options_;
  std::unique_ptr<KWinSession> session_;
  static inline KWinSession* current_ = nullptr;
};

}  // namespace tarvik::testing
