// The whole program on Wayland desktops: the release program in a private KWin, GNOME Shell,
// sway and Wayfire session, with quick placement, placing real Wayland windows and Xwayland windows
// (one process each) titled to match one entry whose outer frame is fixed. A probe inside the
// compositor writes when each window is shown and where its frame is, so latency runs from the
// window being shown to its frame at the target, on the compositor's clock, and the frame KWin
// or the Shell first showed tells whether the window was placed before it was seen (a window the
// compositor keeps fully transparent as it shows it is seen once it is visible again). Windows
// whose title matches no entry tell how long the compositor kept them unseen. The
// compositor's own CPU is measured over the same stretches as the program's: on Wayland the
// program's script or extension runs inside it. Prints a table and appends it to --out.
//
//   desktop_placement_bench [--out results.md] [--desktops kwin,gnome,sway,wayfire] [--contestants
//   compositor,tarvik-quick,tarvik-quick-hidden]
//                           [--plain 20] [--x11 5] [--late 5] [--other 10] [--background 20]
//                           [--idle-seconds 60] [--churn-seconds 60] [--churn-windows 120]
//                           [--patience-ms 3000] [--require-placed 0|1] [--trace 0|1] [--contestant-core on]
//                           [--program P --kwin-script S --wayland-window W --x11-window X
//                            --kwin-probe K --gnome-extension DIR --gnome-probe DIR]
// The programs and scripts are the build's own unless named.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contestant_core.h"
#include "desktop_session.h"
#include "process_figures.h"
#include "results_text.h"
#include "support/child_process.h"
#include "support/wait.h"

using namespace tarvik;
using namespace tarvik::bench;
using namespace tarvik::testing;
using Clock = std::chrono::steady_clock;

namespace {

// The entry the program places by: outer frame at (200, 150), 400 x 300.
constexpr Rect kTarget{200, 150, 600, 450};
constexpr char kTargetTitle[] = "BenchTarget";
constexpr char kProgramBusName[] = "org.example.Tarvik32";

// The build's own programs and scripts, unless the command line names others.
struct Options {
  std::string program = TARVIK32_PROGRAM, kwinScript = TARVIK_KWIN_SCRIPT, waylandWindow = TARVIK_WAYLAND_TEST_WINDOW,
              x11Window = TARVIK_BENCH_WINDOW, out = "bench-results.md";
  DesktopPaths paths{TARVIK_KWIN_PROBE, TARVIK_GNOME_EXTENSION_DIR, TARVIK_GNOME_PROBE};
  std::vector<std::string> desktops{"kwin", "gnome", "sway"};
  std::vector<std::string> contestants{"compositor", "tarvik-quick", "tarvik-quick-hidden"};
  int plain = 20, x11 = 5, late = 5, other = 10, background = 20;
  int idleSeconds = 60, churnSeconds = 60, churnWindows = 120;
  // Prints what the probe saw of each window of the placement phase.
  bool trace = false;
  // How long a shown window may take to reach the target in the placement phase.
  int patienceMs = 3000;
  // Fails the run unless every window of the placement phase was placed (for a smoke run).
  bool requirePlaced = false;
  // The program on a core of its own (see contestant_core.h), once main has kept it.
  bool contestantCore = false;
  const ContestantCore* core = nullptr;
};

struct Phases {
  bool program, placement, idle, churn;
};

Phases PhasesOf(const std::string& contestant) {
  if (contestant == "compositor") return {false, false, true, true};  // the compositor alone, for comparison
  if (contestant == "tarvik-quick") return {true, true, false, true};
  return {true, false, true, false};  // tarvik-quick-hidden
}

// The windows of one kind opened in the placement phase.
struct Kind {
  int opened = 0, placed = 0, beforeShown = 0;
  std::map<std::string, int> errors;  // error text -> windows
  Latencies latency;
};

struct Result {
  std::string desktop, name;
  bool placement = false;
  Kind wayland, x11;
  int latePlaced = -1, lateOpened = 0;
  // Wayland windows that match no entry: how long after being shown each was first seen.
  Latencies otherHeld;
  double idleCpu = -1, idleWakeups = -1, compositorIdleCpu = -1;
  double churnCpu = -1, compositorChurnCpu = -1;
  int churnPlaced = -1, churnOpened = 0;
  double rssStart = -1, rssIdle = -1, rssChurn = -1;
  ProcessMemory memoryEnd;
};

// A test window in a process of its own. A Wayland window takes commands (a new title) through
// a pipe and ends when the pipe closes; an X11 window (on the session's Xwayland) ends by signal.
class TestClient {
 public:
  // `output`: where its output goes (a Wayland window says there when it was first presented).
  TestClient(const Options& options, const std::map<std::string, std::string>& sessionEnv, bool wayland,
             const std::string& title, int width, int height, const std::string& output)
      : title_(title), output_(output) {
    std::map<std::string, std::string> env = sessionEnv;
    // The Wayland client library leaves allocations behind at exit (in a sanitizer build).
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    if (wayland) {
      int fds[2];
      if (::pipe(fds) != 0) return;
      commands_ = fds[1];
      ::fcntl(commands_, F_SETFD, FD_CLOEXEC);
      env["TARVIK_COMMAND_FD"] = std::to_string(fds[0]);
      process_ = ChildProcess({options.waylandWindow, title, std::to_string(width), std::to_string(height)}, env,
                              {fds[0]}, output);
      ::close(fds[0]);
    } else {
      env["WAYLAND_DISPLAY"] = "";
      process_ = ChildProcess({options.x11Window, "--title", title, "--x", "30", "--y", "40", "--width",
                               std::to_string(width), "--height", std::to_string(height)},
                              env, {}, output);
    }
  }
  ~TestClient() { Stop(); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  const std::string& title() const { return title_; }
  // When the compositor first presented the window (microseconds on the real-time or the
  // monotonic clock), once the window has said so.
  std::optional<std::int64_t> Presented(bool realtime) const {
    std::ifstream in(output_);
    for (std::string line; std::getline(in, line);) {
      long long mono = 0, real = 0;
      if (std::sscanf(line.c_str(), "painted %lld %lld", &mono, &real) == 2) return realtime ? real : mono;
    }
    return std::nullopt;
  }
  void SetTitle(const std::string& title) {
    const std::string line = "title " + title + "\n";
    if (commands_ >= 0 && ::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
  }
  void Stop() {
    process_.Stop();
    if (commands_ >= 0) ::close(commands_);
    commands_ = -1;
  }

 private:
  std::string title_, output_;
  ChildProcess process_;
  int commands_ = -1;
};

class Bench {
 public:
  Bench(const Options& options, std::string desktop, std::string name)
      : options_(options), desktopName_(std::move(desktop)), name_(std::move(name)) {}

  std::optional<Result> Run() {
    Result result;
    result.desktop = desktopName_;
    result.name = name_;
    desktop_ = DesktopSession::Start(desktopName_, options_.paths);
    if (!desktop_ || !desktop_->ok()) {
      std::fprintf(stderr, "%s %s: no desktop: %s\n", desktopName_.c_str(), name_.c_str(),
                   desktop_ ? desktop_->error().c_str() : "unknown");
      return std::nullopt;
    }
    env_ = desktop_->ClientEnvironment();
    compositor_ = desktop_->CompositorPid();
    const Phases phases = PhasesOf(name_);
    if (phases.program && !StartProgram()) {
      std::fprintf(stderr, "%s %s: the program did not start\n%s\n", desktopName_.c_str(), name_.c_str(),
                   Log().c_str());
      return std::nullopt;
    }
    if (phases.program) result.rssStart = MemoryOfProcess(program_.pid()).rss;
    OpenBackground();
    result.placement = phases.placement;
    if (phases.placement) Placement(result);
    if (phases.idle) Idle(result);
    if (phases.churn) Churn(result);
    if (phases.program) {
      if (phases.churn) result.rssChurn = MemoryOfProcess(program_.pid()).rss;
      result.memoryEnd = MemoryOfProcess(program_.pid());
      if (!program_.Running())
        std::fprintf(stderr, "%s %s: the program ended during the run\n%s\n", desktopName_.c_str(), name_.c_str(),
                     Log().c_str());
      program_.Stop();
    }
    background_.clear();
    if (options_.trace) {
      const std::string copy = "/tmp/desktop-bench-" + desktopName_ + "-" + name_ + ".log";
      std::filesystem::copy_file(probe().path(), copy, std::filesystem::copy_options::overwrite_existing);
      std::fprintf(stderr, "the probe's log: %s\n", copy.c_str());
    }
    return result;
  }

 private:
  std::string Log() const {
    std::ifstream in(dir() + "tarvik32.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir() const { return scratch_.path() + "/"; }
  ProbeLog& probe() { return desktop_->probe(); }

  // The program from a directory of its own with its set file beside it; up once it owns its bus
  // name and, when shown, its main window is on the screen.
  bool StartProgram() {
    const bool hidden = name_ == "tarvik-quick-hidden";
    std::filesystem::copy_file(options_.program, dir() + "tarvik32");
    desktop_->ServeProgram(dir() + "tarvik32");
    std::filesystem::copy_file(options_.kwinScript,
                               dir() + std::filesystem::path(options_.kwinScript).filename().string());
    std::ofstream(dir() + "TARVIK_1.INI", std::ios::binary) << "0400,0300,0200,0150:" << kTargetTitle << "\r\n";
    std::filesystem::create_directories(dir() + "windows");
    std::ofstream(dir() + "windows/WIN.INI")
        << "[Tarvik]\nFile_No=1\nMainWin=OFF\nIcoMode=" << (hidden ? "ON" : "OFF") << "\nQuickMove=ON\n";
    std::map<std::string, std::string> env = env_;
    env["WINDIR"] = dir() + "windows";
    env["HOME"] = dir();
    env["XDG_CONFIG_HOME"] = dir() + "config";
    // Unset: the program puts its own windows on Xwayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    std::vector<std::string> argv{dir() + "tarvik32"};
    if (!hidden) argv.push_back("/s");
    program_ = ChildProcess(options_.core ? options_.core->Pinned(argv) : argv, env, {}, dir() + "tarvik32.log");
    const bool up = WaitUntil(
        [&] {
          if (!program_.Running()) return false;
          probe().Read();
          return (!desktop_->ProgramOnBus() || BusHasName(env_, kProgramBusName)) &&
                 (hidden || probe().AnyOpenTitled("Tarvik 32") || probe().AnyOpenTitled("Tarvik32"));
        },
        30000ms, 50ms);
    return up && Settle();
  }

  // Lets the program finish its start-up before anything is measured.
  bool Settle() {
    const auto until = Clock::now() + 2s;
    while (Clock::now() < until) {
      if (!program_.Running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  std::unique_ptr<TestClient> Spawn(bool wayland, const std::string& title, int width = 300, int height = 200) {
    return std::make_unique<TestClient>(options_, env_, wayland, title, width, height,
                                        dir() + "window-" + std::to_string(++spawned_) + ".out");
  }

  // The window the probe knows by the title `title` was opened with, once it is shown.
  const ProbedWindow* Shown(const std::string& title, std::chrono::milliseconds timeout = 15000ms) {
    const ProbedWindow* found = nullptr;
    WaitUntil(
        [&] {
          probe().Read();
          found = probe().ByFirstTitle(title);
          return found && found->FirstShown();
        },
        timeout, 2ms);
    return found && found->FirstShown() ? found : nullptr;
  }

  void Close(TestClient& client, const ProbedWindow* window) {
    client.Stop();
    if (!window) return;
    const std::string id = window->id;
    WaitUntil(
        [&] {
          probe().Read();
          return probe().ById(id)->removed;
        },
        5000ms, 2ms);
  }

  void OpenBackground() {
    std::vector<std::string> titles;
    for (int i = 0; i < options_.background; ++i) {
      titles.push_back("Background " + std::to_string(i + 1));
      background_.push_back(Spawn(true, titles.back(), 200, 150));
    }
    for (const std::string& title : titles) Shown(title, 30000ms);
    // The compositor settles its stacking and focus after a burst of windows.
    std::this_thread::sleep_for(1s);
  }

  // Follows a shown window until its frame is the target or `patience` has passed, then a
  // moment more (a second move would show), and counts it. Latency runs from the compositor
  // showing the window to its frame at the target (0 when it was shown there). A Wayland window
  // counts as placed before it was drawn when its frame was the target by the time the
  // compositor presented its first frame and it was seen; an X11 window when it was there as it
  // was first seen.
  void Follow(Kind& kind, const TestClient& client, bool wayland, const ProbedWindow* window,
              std::chrono::milliseconds patience) {
    const std::string id = window->id;
    WaitUntil(
        [&] {
          probe().Read();
          return probe().ById(id)->FirstAt(kTarget) != nullptr && (!wayland || client.Presented(true));
        },
        patience, 2ms);
    std::this_thread::sleep_for(300ms);
    probe().Read();
    const ProbedWindow& w = *probe().ById(id);
    const ProbeEvent* shown = w.FirstShown();
    const ProbeEvent* at = w.FirstAt(kTarget);
    if (at) {
      const std::optional<std::int64_t> presented = client.Presented(desktop_->RealtimeClock());
      const std::int64_t seen = w.FirstSeenUs();
      const bool before = wayland ? presented && at->us <= std::max(*presented, seen) : seen >= 0 && at->us <= seen;
      kind.beforeShown += before ? 1 : 0;
      kind.latency.ms.push_back(shown->frame == kTarget ? 0.0 : static_cast<double>(at->us - shown->us) / 1000.0);
      if (options_.trace) Trace(w);
      if (options_.trace && presented) {
        std::fprintf(stderr, "  first presented %+.1f ms after shown\n",
                     static_cast<double>(*presented - shown->us) / 1000.0);
      }
    } else if (options_.trace) {
      Trace(w);
    }
    kind.placed += w.Frame() == kTarget ? 1 : 0;
    ++kind.errors[ErrorOf(w.Frame(), kTarget)];
  }

  void Trace(const ProbedWindow& w) const {
    std::fprintf(stderr, "%s:", w.firstTitle.c_str());
    const std::int64_t from = w.events.empty() ? 0 : w.events.front().us;
    for (const ProbeEvent& e : w.events) {
      std::fprintf(stderr, " %s +%.1fms %d,%d %dx%d;", e.kind.c_str(), static_cast<double>(e.us - from) / 1000.0,
                   e.frame.left, e.frame.top, e.frame.Width(), e.frame.Height());
    }
    std::fprintf(stderr, "\n");
  }

  void Placement(Result& result) {
    for (const bool wayland : {true, false}) {
      Kind& kind = wayland ? result.wayland : result.x11;
      const int count = wayland ? options_.plain : options_.x11;
      for (int i = 0; i < count; ++i) {
        auto client =
            Spawn(wayland, std::string(kTargetTitle) + (wayland ? " wayland " : " x11 ") + std::to_string(i + 1));
        ++kind.opened;
        const ProbedWindow* window = Shown(client->title());
        if (window) Follow(kind, *client, wayland, window, std::chrono::milliseconds(options_.patienceMs));
        Close(*client, window);
      }
    }
    // Windows that match no entry: shown as they are, at once.
    for (int i = 0; i < options_.other; ++i) {
      auto client = Spawn(true, "Other window " + std::to_string(i + 1));
      const ProbedWindow* window = Shown(client->title());
      if (!window) continue;
      const std::string id = window->id;
      WaitUntil(
          [&] {
            probe().Read();
            return probe().ById(id)->FirstSeenUs() >= 0;
          },
          2000ms, 2ms);
      const ProbedWindow& w = *probe().ById(id);
      if (w.FirstSeenUs() >= 0)
        result.otherHeld.ms.push_back(static_cast<double>(w.FirstSeenUs() - w.FirstShown()->us) / 1000.0);
      if (options_.trace) Trace(w);
      Close(*client, window);
    }
    // Windows shown under another title and named a moment later, as programs that set their
    // title once loaded do.
    result.latePlaced = 0;
    for (int i = 0; i < options_.late; ++i) {
      auto client = Spawn(true, "Loading " + std::to_string(i + 1));
      ++result.lateOpened;
      const ProbedWindow* window = Shown(client->title());
      if (!window) continue;
      std::this_thread::sleep_for(500ms);
      client->SetTitle(std::string(kTargetTitle) + " late " + std::to_string(i + 1));
      const std::string id = window->id;
      if (WaitUntil(
              [&] {
                probe().Read();
                return probe().ById(id)->Frame() == kTarget;
              },
              std::chrono::milliseconds(options_.patienceMs + 500), 2ms)) {
        ++result.latePlaced;
      }
      Close(*client, window);
    }
  }

  // The compositor's threads come and go: its CPU counts those that ended.
  double CompositorCpu() const { return compositor_ ? ProcessCpuMsWithEndedThreads(compositor_) : -1; }
  double ProgramCpu() const { return program_.pid() ? ProcessCpuMs(program_.pid()) : -1; }

  // Context switches so far by thread of the program ("name/tid" -> switches).
  std::map<std::string, long long> ThreadSwitches() const {
    std::map<std::string, long long> out;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(program_.pid()) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      std::ifstream status(task.path() / "status");
      long long switches = 0;
      for (std::string line; std::getline(status, line);) {
        if (line.find("ctxt_switches:") != std::string::npos) switches += std::stoll(line.substr(line.find(':') + 1));
      }
      out[name + "/" + task.path().filename().string()] = switches;
    }
    return out;
  }

  void Idle(Result& result) {
    std::this_thread::sleep_for(3s);
    const double before = ProgramCpu(), compositorBefore = CompositorCpu();
    const long long switches = program_.pid() ? ProcessContextSwitches(program_.pid()) : 0;
    const auto threadsBefore = options_.trace && program_.pid() ? ThreadSwitches() : std::map<std::string, long long>{};
    std::this_thread::sleep_for(std::chrono::seconds(options_.idleSeconds));
    if (options_.trace && program_.pid()) {
      for (const auto& [thread, now] : ThreadSwitches()) {
        const auto was = threadsBefore.find(thread);
        std::fprintf(stderr, "  idle: thread %s %lld switches\n", thread.c_str(),
                     now - (was == threadsBefore.end() ? 0 : was->second));
      }
    }
    const double perMinute = 60.0 / options_.idleSeconds;
    if (program_.pid()) {
      result.idleCpu = (ProgramCpu() - before) * perMinute;
      result.idleWakeups = static_cast<double>(ProcessContextSwitches(program_.pid()) - switches) * perMinute;
      result.rssIdle = MemoryOfProcess(program_.pid()).rss;
    }
    if (compositor_) result.compositorIdleCpu = (CompositorCpu() - compositorBefore) * perMinute;
  }

  // Wayland windows opened at an even pace over the churn time, each closed 1.5 s after it was
  // shown; placed means its frame was the target when it closed.
  void Churn(Result& result) {
    struct Live {
      std::unique_ptr<TestClient> client;
      std::string id;
      Clock::time_point closeAt = Clock::time_point::max();
      Clock::time_point giveUpAt;
    };
    std::vector<Live> live;
    const bool placing = program_.pid() != 0;
    result.churnPlaced = 0;
    const auto start = Clock::now();
    const auto interval = std::chrono::milliseconds(options_.churnSeconds * 1000 / std::max(1, options_.churnWindows));
    const double before = ProgramCpu(), compositorBefore = CompositorCpu();
    int opened = 0;
    while (opened < options_.churnWindows || !live.empty()) {
      const auto now = Clock::now();
      if (opened < options_.churnWindows && now >= start + interval * opened) {
        live.push_back({Spawn(true, std::string(kTargetTitle) + " churn " + std::to_string(++opened)), "",
                        Clock::time_point::max(), now + 15s});
      }
      probe().Read();
      for (auto it = live.begin(); it != live.end();) {
        if (it->id.empty()) {
          const ProbedWindow* w = probe().ByFirstTitle(it->client->title());
          if (w && w->FirstShown()) {
            it->id = w->id;
            it->closeAt = now + 1500ms;
          }
        }
        if (now >= it->closeAt || (it->id.empty() && now >= it->giveUpAt)) {
          if (!it->id.empty() && probe().ById(it->id)->Frame() == kTarget) ++result.churnPlaced;
          it->client->Stop();
          it = live.erase(it);
        } else {
          ++it;
        }
      }
      std::this_thread::sleep_for(5ms);
    }
    const double perMinute = 60.0 / std::chrono::duration<double>(Clock::now() - start).count();
    result.churnOpened = opened;
    if (!placing) result.churnPlaced = -1;
    if (placing) result.churnCpu = (ProgramCpu() - before) * perMinute;
    if (compositor_) result.compositorChurnCpu = (CompositorCpu() - compositorBefore) * perMinute;
  }

  const Options& options_;
  std::string desktopName_, name_;
  TempDir scratch_;
  std::unique_ptr<DesktopSession> desktop_;
  std::map<std::string, std::string> env_;
  pid_t compositor_ = 0;
  ChildProcess program_;
  std::vector<std::unique_ptr<TestClient>> background_;
  int spawned_ = 0;
};



std::string Table(const std::vector<Result>& results) {
  std::ostringstream out;
  out << "| desktop | contestant | Wayland placed | Wayland error (l,t,w,h) | Wayland latency ms median / p90 / max"
         " | X11 placed | X11 error | X11 latency ms | placed before first drawn (Wayland; X11) | late title placed"
         " | other windows unseen ms median / p90 / max"
         " | idle CPU ms/min | idle wake-ups/min | compositor idle CPU ms/min | churn CPU ms/min | churn placed"
         " | compositor churn CPU ms/min | RSS MB start / idle / churn | PSS / private MB at end |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Result& r : results) {
    const auto kindCount = [&](const Kind& k) { return r.placement ? Count(k.placed, k.opened) : "-"; };
    const auto kindErrors = [&](const Kind& k) { return r.placement ? Errors(k.errors) : "-"; };
    out << "| " << r.desktop << " | " << r.name << " | " << kindCount(r.wayland) << " | " << kindErrors(r.wayland)
        << " | " << r.wayland.latency.Summary() << " | " << kindCount(r.x11) << " | " << kindErrors(r.x11) << " | "
        << r.x11.latency.Summary() << " | "
        << (r.placement ? Count(r.wayland.beforeShown, r.wayland.opened) + "; " + Count(r.x11.beforeShown, r.x11.opened)
                        : "-")
        << " | " << Count(r.latePlaced, r.lateOpened) << " | " << (r.placement ? r.otherHeld.Summary() : "-")
        << " | " << Number(r.idleCpu, "%.1f") << " | "
        << Number(r.idleWakeups, "%.1f") << " | " << Number(r.compositorIdleCpu, "%.0f") << " | " << Number(r.churnCpu)
        << " | " << Count(r.churnPlaced, r.churnOpened) << " | " << Number(r.compositorChurnCpu) << " | "
        << Number(r.rssStart, "%.1f") << " / " << Number(r.rssIdle, "%.1f") << " / " << Number(r.rssChurn, "%.1f")
        << " | " << Number(r.memoryEnd.pss, "%.1f") << " / " << Number(r.memoryEnd.priv, "%.1f") << " |\n";
  }
  return out.str();
}



}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--program")
      o.program = value;
    else if (flag == "--kwin-script")
      o.kwinScript = value;
    else if (flag == "--wayland-window")
      o.waylandWindow = value;
    else if (flag == "--x11-window")
      o.x11Window = value;
    else if (flag == "--kwin-probe")
      o.paths.kwinProbe = value;
    else if (flag == "--gnome-extension")
      o.paths.gnomeExtension = value;
    else if (flag == "--gnome-probe")
      o.paths.gnomeProbe = value;
    else if (flag == "--out")
      o.out = value;
    else if (flag == "--desktops")
      o.desktops = Split(value);
    else if (flag == "--contestants")
      o.contestants = Split(value);
    else if (flag == "--plain")
      o.plain = std::stoi(value);
    else if (flag == "--x11")
      o.x11 = std::stoi(value);
    else if (flag == "--late")
      o.late = std::stoi(value);
    else if (flag == "--other")
      o.other = std::stoi(value);
    else if (flag == "--background")
      o.background = std::stoi(value);
    else if (flag == "--idle-seconds")
      o.idleSeconds = std::stoi(value);
    else if (flag == "--churn-seconds")
      o.churnSeconds = std::stoi(value);
    else if (flag == "--churn-windows")
      o.churnWindows = std::stoi(value);
    else if (flag == "--trace")
      o.trace = value == "1";
    else if (flag == "--patience-ms")
      o.patienceMs = std::stoi(value);
    else if (flag == "--require-placed")
      o.requirePlaced = value == "1";
    else if (flag == "--contestant-core")
      o.contestantCore = value == "on";
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  const ContestantCore core(o.contestantCore);
  o.core = &core;
  const std::string loadBefore = LoadAverage();
  std::vector<Result> results;
  for (const std::string& desktop : o.desktops) {
    for (const std::string& name : o.contestants) {
      std::fprintf(stderr, "== %s %s\n", desktop.c_str(), name.c_str());
      Bench bench(o, desktop, name);
      if (auto result = bench.Run()) {
        results.push_back(*result);
        std::fprintf(stderr, "%s", Table({*result}).c_str());
      }
    }
  }
  const std::string table = Table(results);
  std::printf("%s", table.c_str());
  std::ofstream(o.out, std::ios::app) << "\n## Wayland desktops\n\nTest windows: " << o.plain << " Wayland, " << o.x11
                                      << " Xwayland, " << o.late << " Wayland late-titled, " << o.other
                                      << " Wayland matching no entry; " << o.background
                                      << " other Wayland windows open; idle " << o.idleSeconds << " s; churn "
                                      << o.churnWindows << " Wayland windows in " << o.churnSeconds
                                      << " s. Virtual output 1280x800. Load average " << loadBefore << " before, "
                                      << LoadAverage() << " after"
                                      << (core.Describe().empty() ? "" : "; " + core.Describe()) << ".\n\n"
                                      << table;
  bool complete = results.size() == o.desktops.size() * o.contestants.size();
  for (const Result& r : results) {
    if (o.requirePlaced && r.placement &&
        (r.wayland.placed < r.wayland.opened || r.x11.placed < r.x11.opened || r.latePlaced < r.lateOpened)) {
      std::fprintf(stderr, "%s %s: not every window was placed\n", r.desktop.c_str(), r.name.c_str());
      complete = false;
    }
  }
  return complete ? 0 : 1;
}
