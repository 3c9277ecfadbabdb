// The whole program beside its peers. Each contestant runs alone on an Xvfb of its own with
// openbox: the program (its main window shown, in its resident state, and with quick placement),
// a floor that only reads the active window once a second, and devilspie2 with a rule for the same
// target. Test windows are processes of their own (bench_window, and xterm), titled to match one
// entry whose outer frame is fixed. It prints a table and writes it to --out.
//
//   placement_bench --program tarvik32 --window bench_window --floor xcb_floor --out results.md
//                   [--contestants floor,tarvik,tarvik-resident,devilspie2,tarvik-quick,tarvik-quick-hidden]
//                   [--idle-seconds 60] [--churn-seconds 60] [--churn-windows 300]
//                   [--plain 20] [--xterms 5] [--late 10] [--background 50] [--contestant-core on]
// With --contestant-core on, each contestant runs on a core of its own (see contestant_core.h).
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "contestant_core.h"
#include "process_figures.h"
#include "results_text.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

using namespace tarvik;
using namespace tarvik::bench;
using namespace tarvik::testing;
using Clock = std::chrono::steady_clock;

namespace {

// The entry every contestant places by: outer frame at (200, 150), 400 x 300.
constexpr Rect kTarget{200, 150, 600, 450};
constexpr char kTargetTitle[] = "BenchTarget";
// Where test windows ask to open; the window manager frames them with the frame's corner there.
constexpr int kSpawnX = 30, kSpawnY = 40;

struct Options {
  std::string program, window, floor, out = "bench-results.md";
  // devilspie2 right before the quick placement it is compared with: the CPU figures of a shared
  // machine drift with its load over minutes.
  std::vector<std::string> contestants{"floor", "tarvik", "tarvik-resident", "devilspie2", "tarvik-quick",
                                       "tarvik-quick-hidden"};
  int idleSeconds = 60, churnSeconds = 60, churnWindows = 300;
  int plain = 20, xterms = 5, late = 10, background = 50;
  bool contestantCore = false;
};

// The core the contestants run on, once main has kept it.
const ContestantCore* g_core = nullptr;
std::vector<std::string> Pinned(std::vector<std::string> argv) { return g_core ? g_core->Pinned(std::move(argv)) : argv; }

struct Phases {
  bool placement, idle, churn;
};

Phases PhasesOf(const std::string& name) {
  if (name == "floor") return {false, true, true};  // places nothing: churn counts its CPU only
  if (name == "tarvik-resident") return {false, true, false};
  if (name == "tarvik-quick") return {true, false, true};
  // As the program sits all day; its churn tells what drawing the main window costs the churn of
  // tarvik-quick.
  if (name == "tarvik-quick-hidden") return {true, true, true};
  return {true, true, true};
}

std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Each thread's name, CPU time (ms) and context switches so far, by thread id.
struct ThreadFigures {
  std::string name;
  double cpuMs = 0;
  long long switches = 0;
};
std::map<int, ThreadFigures> PerThread(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  std::map<int, ThreadFigures> out;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    ThreadFigures f;
    std::ifstream(task.path() / "comm") >> f.name;
    std::ifstream(task.path() / "schedstat") >> f.cpuMs;
    f.cpuMs /= 1e6;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        f.switches += std::stoll(line.substr(line.find(':') + 1));
      }
    }
    out[std::stoi(task.path().filename().string())] = f;
  }
  return out;
}

double RssMb(pid_t pid) { return bench::MemoryOfProcess(pid).rss; }

// The window manager's own steps for a new window, as they happen: when it lists the window
// (_NET_CLIENT_LIST) and when it makes it the active window (_NET_ACTIVE_WINDOW), and where its
// frame stood when the frame was mapped, which on a desktop without a compositor is when the
// window is first drawn. A connection of its own, read by a thread that sleeps until the server
// tells of a change of the root's properties or children, reads each new value at once; the
// times are those of the change's arrival, the frame's place follows the server's own notices in
// their order. A contestant that places on the listing can act from the first, one that places
// the new foreground window from the second.
class RootWatch {
 public:
  explicit RootWatch(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    list_ = Intern("_NET_CLIENT_LIST");
    active_ = Intern("_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    thread_ = std::thread([this] { Run(); });
  }
  ~RootWatch() {
    if (thread_.joinable()) {
      // Ends the thread's wait: the connection's socket shut, its read fails.
      stopping_ = true;
      ::shutdown(xcb_get_file_descriptor(c_), SHUT_RDWR);
      thread_.join();
    }
    xcb_disconnect(c_);
  }
  RootWatch(const RootWatch&) = delete;
  RootWatch& operator=(const RootWatch&) = delete;

  struct Steps {
    std::int64_t listedNs = 0, activeNs = 0;  // 0: not (yet)
    std::optional<Rect> drawnAt;             // the frame's outer rectangle when it was mapped
  };
  // What happened to `w` at or after `sinceNs`, the first time each.
  Steps StepsOf(xcb_window_t w, std::int64_t sinceNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    Steps out;
    for (const Step& s : steps_) {
      if (s.ns < sinceNs || s.window != w) continue;
      if (s.kind == Step::kListed && !out.listedNs) out.listedNs = s.ns;
      if (s.kind == Step::kActive && !out.activeNs) out.activeNs = s.ns;
      if (s.kind == Step::kDrawn && !out.drawnAt) out.drawnAt = s.frame;
    }
    return out;
  }

 private:
  struct Step {
    std::int64_t ns;
    enum Kind { kListed, kActive, kDrawn } kind;
    xcb_window_t window;
    Rect frame;  // kDrawn
  };

  xcb_atom_t Intern(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }

  std::vector<xcb_window_t> Read(xcb_atom_t property) {
    std::vector<xcb_window_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }

  // The root's children (the frames, and windows before they are framed) as the server's notices
  // place them, with the client each frame holds.
  struct Child {
    Rect outer;
    xcb_window_t client = 0;
  };
  static Rect Outer(std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h, std::uint16_t border) {
    return Rect{x, y, x + w + 2 * border, y + h + 2 * border};
  }
  // Follows the root's children; false for any other event.
  bool Follow(const xcb_generic_event_t* e) {
    switch (e->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY: {
        const auto* c = reinterpret_cast<const xcb_create_notify_event_t*>(e);
        if (c->parent == root_) children_[c->window] = {Outer(c->x, c->y, c->width, c->height, c->border_width), 0};
        return true;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        if (auto it = children_.find(c->window); it != children_.end())
          it->second.outer = Outer(c->x, c->y, c->width, c->height, c->border_width);
        return true;
      }
      case XCB_REPARENT_NOTIFY: {
        const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
        if (auto it = children_.find(r->parent); it != children_.end()) it->second.client = r->window;
        return true;
      }
      case XCB_MAP_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        const auto it = children_.find(m->window);
        if (it != children_.end() && it->second.client != 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          steps_.push_back({MonotonicNs(), Step::kDrawn, it->second.client, it->second.outer});
        }
        return true;
      }
      case XCB_DESTROY_NOTIFY:
        children_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window);
        return true;
      default:
        return false;
    }
  }

  void Run() {
    std::vector<xcb_window_t> listed;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      const bool property = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      const xcb_atom_t atom = property ? reinterpret_cast<xcb_property_notify_event_t*>(e)->atom : 0;
      if (!property) Follow(e);
      std::free(e);
      if (stopping_) break;
      if (atom != list_ && atom != active_) continue;
      const std::int64_t ns = MonotonicNs();
      const std::vector<xcb_window_t> now = Read(atom);
      std::lock_guard<std::mutex> lock(mutex_);
      if (atom == active_) {
        if (!now.empty() && now[0] != 0) steps_.push_back({ns, Step::kActive, now[0], {}});
        continue;
      }
      for (const xcb_window_t w : now) {
        if (std::find(listed.begin(), listed.end(), w) == listed.end()) steps_.push_back({ns, Step::kListed, w, {}});
      }
      listed = now;
    }
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t list_ = 0, active_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Step> steps_;
  std::map<xcb_window_t, Child> children_;  // the thread's own
  std::thread thread_;
};

struct Result {
  std::string name;
  int plainPlaced = -1, plainOpened = 0;
  int plainNear = 0;  // not placed, but within the decorations of the target (see NearTarget)
  std::map<std::string, int> plainErrors;  // error text -> windows
  int xtermPlaced = -1, xtermOpened = 0;
  std::map<std::string, int> xtermErrors;
  Latencies latency;
  double latencyMedian = -1;
  // For the same windows, from their map: when the window manager listed them and made them the
  // active window.
  Latencies listed, activated;
  // Plain windows whose frame was at the target when it was first mapped (first drawn).
  int drawnPlaced = -1, drawnOf = 0;
  int latePlaced = -1, lateOpened = 0;
  double idleCpuMsPerMinute = -1;
  double idleWakeupsPerMinute = -1;
  double churnCpuMsPerMinute = -1;
  int churnPlaced = -1, churnOpened = 0, churnNear = 0;
  double rssStart = -1, rssIdle = -1, rssChurn = -1;
  bench::ProcessMemory memoryEnd;
};


// A test window of its own process, with its id and map time once it has printed them.
struct TestWindow {
  ChildProcess process;
  std::string idFile;
  xcb_window_t id = 0;
  std::int64_t mappedNs = 0;
  bool ReadId() {
    if (id) return true;
    std::ifstream in(idFile);
    unsigned long w = 0;
    long long ns = 0;
    if (!(in >> w >> ns)) return false;
    id = static_cast<xcb_window_t>(w);
    mappedNs = ns;
    return true;
  }
};

class Bench {
 public:
  Bench(const Options& options, const std::string& name) : options_(options), name_(name), desktop_("openbox", 1024, 768) {}

  std::optional<Result> Run() {
    Result result;
    result.name = name_;
    if (!desktop_.ok()) {
      std::fprintf(stderr, "%s: no desktop: %s\n", name_.c_str(), desktop_.error().c_str());
      return std::nullopt;
    }
    x_ = std::make_unique<XClient>(desktop_.server.display());
    if (!StartContestant()) {
      std::fprintf(stderr, "%s: did not start\n", name_.c_str());
      return std::nullopt;
    }
    // For a profiler to attach to.
    std::fprintf(stderr, "%s: pid %d\n", name_.c_str(), static_cast<int>(contestant_.pid()));
    result.rssStart = RssMb(contestant_.pid());
    OpenBackground();
    const Phases phases = PhasesOf(name_);
    if (phases.placement) Placement(result);
    if (!result.latency.ms.empty()) result.latencyMedian = result.latency.Median();
    if (phases.idle) Idle(result);
    if (phases.churn) Churn(result);
    result.rssChurn = phases.churn ? RssMb(contestant_.pid()) : -1;
    result.memoryEnd = bench::MemoryOfProcess(contestant_.pid());
    if (!contestant_.Running()) std::fprintf(stderr, "%s: ended during the run\n", name_.c_str());
    contestant_.Stop();
    background_.clear();
    return result;
  }

 private:
  std::string Display() const { return desktop_.server.display(); }

  bool StartContestant() {
    const std::string dir = scratch_.path() + "/";
    std::map<std::string, std::string> env{{"DISPLAY", Display()}, {"HOME", dir}, {"XDG_CONFIG_HOME", dir + "config"}};
    if (name_ == "floor") {
      contestant_ = ChildProcess(Pinned({options_.floor}), env, {}, dir + "floor.log");
      return WaitUntil([&] { return contestant_.Running() && bench::ProcessCpuMs(contestant_.pid()) >= 0; }, 2000ms) && Settle();
    }
    if (name_ == "devilspie2") {
      std::filesystem::create_directories(dir + "devilspie2");
      std::ofstream(dir + "devilspie2/place.lua")
          << "if string.find(get_window_name(), \"" << kTargetTitle << "\", 1, true) then\n"
          << "  set_window_geometry(" << kTarget.left << ", " << kTarget.top << ", " << kTarget.Width() << ", "
          << kTarget.Height() << ")\nend\n";
      contestant_ = ChildProcess(Pinned({"devilspie2", "--folder", dir + "devilspie2"}), env, {}, dir + "devilspie2.log");
      return Settle();
    }
    // The program, from a directory of its own with its set file beside it.
    std::filesystem::copy_file(options_.program, dir + "tarvik32");
    std::ofstream(dir + "TARVIK_1.INI", std::ios::binary) << "0400,0300,0200,0150:" << kTargetTitle << "\r\n";
    std::filesystem::create_directories(dir + "windows");
    const bool resident = name_ == "tarvik-resident" || name_ == "tarvik-quick-hidden";
    std::ofstream(dir + "windows/WIN.INI") << "[Tarvik]\nFile_No=1\nMainWin=OFF\nIcoMode=" << (resident ? "ON" : "OFF")
                                           << "\nQuickMove=" << (name_.rfind("tarvik-quick", 0) == 0 ? "ON" : "OFF") << "\n";
    env["WINDIR"] = dir + "windows";
    std::vector<std::string> argv{dir + "tarvik32"};
    if (!resident) argv.push_back("/s");
    contestant_ = ChildProcess(Pinned(argv), env, {}, dir + "tarvik32.log");
    const bool up = WaitUntil(
        [&] { return x_->FindClientByTitle("Tarvik 32") != 0 || x_->FindClientByTitle("Tarvik32") != 0; }, 20000ms, 20ms);
    return up && Settle();
  }

  // Lets a just-started contestant finish its start-up before anything is measured.
  bool Settle() {
    const auto until = Clock::now() + 2s;
    while (Clock::now() < until) {
      if (!contestant_.Running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  TestWindow Spawn(const std::string& title, const std::vector<std::string>& extra = {}) {
    TestWindow w;
    w.idFile = scratch_.path() + "/window-" + std::to_string(++spawned_) + ".id";
    std::vector<std::string> argv{options_.window, "--title", title,
                                  "--x", std::to_string(kSpawnX), "--y", std::to_string(kSpawnY)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    w.process = ChildProcess(argv, {{"DISPLAY", Display()}}, {}, w.idFile);
    return w;
  }

  void OpenBackground() {
    for (int i = 0; i < options_.background; ++i) background_.push_back(Spawn("Background " + std::to_string(i + 1)));
    for (auto& w : background_) {
      if (WaitUntil([&] { return w.ReadId(); }, 10000ms, 10ms)) x_->WaitManaged(w.id);
    }
    // The desktop has settled once the window manager names a window it manages as the active
    // one (a window that was active during start-up may still be named for a while) and keeps
    // naming it: after a burst of maps it hands the focus on from window to window for a while.
    xcb_window_t active = 0;
    auto since = Clock::now();
    WaitUntil(
        [&] {
          const xcb_window_t now = x_->ActiveWindow();
          if (now != active) {
            active = now;
            since = Clock::now();
          }
          const auto clients = x_->ClientList();
          return std::find(clients.begin(), clients.end(), active) != clients.end() && Clock::now() - since >= 250ms;
        },
        10000ms, 10ms);
  }

  // Follows the window's outer frame from its map until it is the target, or has left its spawn
  // corner and then stayed put for 300 ms, or `deadline` passes: its final rectangle and when it
  // got there (0 when it never moved). Framing moves a window too, but leaves its frame at the
  // spawn corner: a window still there waits for the deadline, since a contestant that looks
  // once a second may move it up to a second after its map.
  struct Settled {
    Rect frame;
    std::int64_t atNs = 0;
  };
  Settled FollowFrame(xcb_window_t id, Clock::time_point deadline) {
    Settled s{x_->FrameRect(id), 0};
    auto lastChange = Clock::now();
    for (;;) {
      const Rect now = x_->FrameRect(id);
      if (!(now == s.frame)) {
        s.frame = now;
        s.atNs = MonotonicNs();
        lastChange = Clock::now();
      }
      if (s.frame == kTarget && s.atNs) return s;
      const bool atSpawn = s.frame.left == kSpawnX && s.frame.top == kSpawnY;
      if (s.atNs && !atSpawn && Clock::now() - lastChange >= 300ms) return s;
      if (Clock::now() >= deadline) return s;
      std::this_thread::sleep_for(2ms);
    }
  }

  // A frame that is not the target but lies within the window's decorations of it on every edge:
  // what a contestant leaves that moves the client window to the frame's coordinates, or the
  // frame to the client's. It did move the window to its rule's rectangle.
  bool NearTarget(xcb_window_t id, const Rect& frame) {
    const std::vector<std::uint32_t> e = x_->Cardinals(id, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (e.size() != 4 || frame == kTarget) return false;
    const int across = static_cast<int>(e[0] + e[1]), down = static_cast<int>(e[2] + e[3]);
    return std::abs(frame.left - kTarget.left) <= across && std::abs(frame.right - kTarget.right) <= across &&
           std::abs(frame.top - kTarget.top) <= down && std::abs(frame.bottom - kTarget.bottom) <= down;
  }

  struct Increments {
    int width = 1, height = 1;
  };
  // The size steps of WM_NORMAL_HINTS (1 x 1 when it has none).
  Increments SizeIncrements(xcb_window_t id) {
    xcb_connection_t* c = x_->connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    Increments step;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 11 * 4) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      constexpr std::uint32_t kResizeIncrements = 1u << 6;
      if ((v[0] & kResizeIncrements) && v[9] > 0 && v[10] > 0) step = {static_cast<int>(v[9]), static_cast<int>(v[10])};
    }
    std::free(reply);
    return step;
  }

  // Ends a test window's process and waits until the window manager has let the window go, so
  // that the next window opens on a settled desktop: a window manager that is still handing the
  // focus back from a closed window can otherwise give it to another window than the new one.
  void Close(TestWindow& w) {
    w.process.Stop();
    if (w.id == 0) return;
    WaitUntil(
        [&] {
          const auto clients = x_->ClientList();
          return std::find(clients.begin(), clients.end(), w.id) == clients.end() && x_->ActiveWindow() != w.id;
        },
        5000ms, 2ms);
  }

  void Placement(Result& result) {
    RootWatch watch(Display());
    result.plainPlaced = 0;
    result.drawnPlaced = 0;
    for (int i = 0; i < options_.plain; ++i) {
      TestWindow w = Spawn(std::string(kTargetTitle) + " plain " + std::to_string(i + 1));
      ++result.plainOpened;
      if (!WaitUntil([&] { return w.ReadId(); }, 10000ms, 1ms)) continue;
      const Settled settled = FollowFrame(w.id, Clock::now() + 3s);
      if (settled.atNs) result.latency.ms.push_back(static_cast<double>(settled.atNs - w.mappedNs) / 1e6);
      // Window ids come again once their client has gone: only steps from about the map on count.
      const RootWatch::Steps steps = watch.StepsOf(w.id, w.mappedNs - 20'000'000);
      const std::int64_t listedNs = steps.listedNs, activeNs = steps.activeNs;
      if (steps.drawnAt) {
        ++result.drawnOf;
        if (*steps.drawnAt == kTarget) ++result.drawnPlaced;
      }
      if (listedNs) result.listed.ms.push_back(static_cast<double>(listedNs - w.mappedNs) / 1e6);
      if (activeNs) result.activated.ms.push_back(static_cast<double>(activeNs - w.mappedNs) / 1e6);
      if (std::getenv("TARVIK_BENCH_TIMES"))
        std::fprintf(stderr, "%s: window %u mapped %lld listed %lld active %lld settled %lld first drawn at %s\n",
                     name_.c_str(), w.id, static_cast<long long>(w.mappedNs), static_cast<long long>(listedNs),
                     static_cast<long long>(activeNs), static_cast<long long>(settled.atNs),
                     steps.drawnAt ? bench::ErrorOf(*steps.drawnAt, Rect{0, 0, 0, 0}).c_str() : "-");

      // The settled frame, a moment later (a second move would show here).
      std::this_thread::sleep_for(300ms);
      const Rect final = x_->FrameRect(w.id);
      if (final == kTarget) ++result.plainPlaced;
      else if (NearTarget(w.id, final)) ++result.plainNear;
      ++result.plainErrors[bench::ErrorOf(final, kTarget)];
      Close(w);
    }
    std::fprintf(stderr, "%s: latencies ms:", name_.c_str());
    for (const double ms : result.latency.ms) std::fprintf(stderr, " %.1f", ms);
    std::fprintf(stderr, "\n");
    result.xtermPlaced = 0;
    for (int i = 0; i < options_.xterms; ++i) {
      Xterm xterm(Display(), std::string(kTargetTitle) + " xterm " + std::to_string(i + 1),
                  {"-geometry", "40x10+" + std::to_string(kSpawnX) + "+" + std::to_string(kSpawnY)});
      ++result.xtermOpened;
      if (!xterm.ok()) continue;
      // xterm takes sizes in steps of its character cell: placed means at the target's corner
      // and within one step of its size, once the frame has settled.
      FollowFrame(xterm.window(), Clock::now() + 3s);
      std::this_thread::sleep_for(300ms);
      const Rect r = x_->FrameRect(xterm.window());
      const Increments step = SizeIncrements(xterm.window());
      if (r.left == kTarget.left && r.top == kTarget.top && std::abs(r.Width() - kTarget.Width()) < step.width &&
          std::abs(r.Height() - kTarget.Height()) < step.height) {
        ++result.xtermPlaced;
      }
      ++result.xtermErrors[bench::ErrorOf(r, kTarget)];
    }
    result.latePlaced = 0;
    for (int i = 0; i < options_.late; ++i) {
      TestWindow w = Spawn("Loading " + std::to_string(i + 1),
                           {"--late-title", std::string(kTargetTitle) + " late " + std::to_string(i + 1), "--late-ms", "500"});
      ++result.lateOpened;
      if (!WaitUntil([&] { return w.ReadId(); }, 10000ms, 1ms)) continue;
      if (WaitUntil([&] { return x_->FrameRect(w.id) == kTarget; }, 3500ms, 2ms)) ++result.latePlaced;
      Close(w);
    }
  }

  void Idle(Result& result) {
    std::this_thread::sleep_for(3s);
    const double before = bench::ProcessCpuMs(contestant_.pid());
    const long long switchesBefore = bench::ProcessContextSwitches(contestant_.pid());
    std::this_thread::sleep_for(std::chrono::seconds(options_.idleSeconds));
    const double used = bench::ProcessCpuMs(contestant_.pid()) - before;
    const long long switches = bench::ProcessContextSwitches(contestant_.pid()) - switchesBefore;
    result.idleCpuMsPerMinute = used * 60.0 / options_.idleSeconds;
    result.idleWakeupsPerMinute = static_cast<double>(switches) * 60.0 / options_.idleSeconds;
    result.rssIdle = RssMb(contestant_.pid());
  }

  // Windows opened at an even pace over the churn time, each closed 1.5 s after its map; placed
  // means its frame was the target when it closed.
  void Churn(Result& result) {
    struct Live {
      TestWindow window;
      Clock::time_point closeAt{};
      int number = 0;
    };
    std::vector<Live> live;
    result.churnPlaced = 0;
    const auto start = Clock::now();
    const auto interval = std::chrono::milliseconds(options_.churnSeconds * 1000 / std::max(1, options_.churnWindows));
    const double before = bench::ProcessCpuMs(contestant_.pid());
    const auto threadsBefore = PerThread(contestant_.pid());
    // For a profiler to attach to.
    std::fprintf(stderr, "%s: churn starts\n", name_.c_str());
    int opened = 0;
    while (opened < options_.churnWindows || !live.empty()) {
      const auto now = Clock::now();
      if (opened < options_.churnWindows && now >= start + interval * opened) {
        live.push_back({Spawn(std::string(kTargetTitle) + " churn " + std::to_string(++opened)), Clock::time_point::max(), opened});
      }
      for (auto it = live.begin(); it != live.end();) {
        if (it->closeAt == Clock::time_point::max() && it->window.ReadId()) it->closeAt = now + 1500ms;
        if (now >= it->closeAt) {
          const Rect frame = x_->FrameRect(it->window.id);
          if (frame == kTarget) ++result.churnPlaced;
          else if (NearTarget(it->window.id, frame)) ++result.churnNear;
          if (frame != kTarget) {
            std::fprintf(stderr, "%s: churn window %d (%u) not placed: frame %d,%d,%d,%d\n", name_.c_str(), it->number,
                         static_cast<unsigned>(it->window.id), frame.left, frame.top, frame.right, frame.bottom);
          }
          it->window.process.Stop();
          it = live.erase(it);
        } else {
          ++it;
        }
      }
      std::this_thread::sleep_for(5ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.churnOpened = opened;
    if (name_ == "floor") result.churnPlaced = -1;
    result.churnCpuMsPerMinute = (bench::ProcessCpuMs(contestant_.pid()) - before) * 60.0 / seconds;
    // Where the churn's CPU and wake-ups went, thread by thread.
    for (const auto& [tid, now] : PerThread(contestant_.pid())) {
      const auto was = threadsBefore.find(tid);
      const double cpu = now.cpuMs - (was == threadsBefore.end() ? 0 : was->second.cpuMs);
      const long long switches = now.switches - (was == threadsBefore.end() ? 0 : was->second.switches);
      if (switches > 0) std::fprintf(stderr, "%s: churn thread %s: %.1f ms, %lld switches\n", name_.c_str(), now.name.c_str(), cpu, switches);
    }
  }

  const Options& options_;
  std::string name_;
  TempDir scratch_;
  Desktop desktop_;
  std::unique_ptr<XClient> x_;
  ChildProcess contestant_;
  std::vector<TestWindow> background_;
  int spawned_ = 0;
};



std::string Table(const std::vector<Result>& results) {
  std::ostringstream out;
  out << "| contestant | plain placed | plain error (l,t,w,h) | xterm placed | xterm error | latency ms median / p90 / max"
         " | placed before first drawn | late title placed | idle CPU ms/min | idle wake-ups/min | churn CPU ms/min | churn placed"
         " | RSS MB start / idle / churn | PSS / private MB at end |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Result& r : results) {
    out << "| " << r.name << " | " << Count(r.plainPlaced, r.plainOpened, r.plainNear) << " | " << Errors(r.plainErrors) << " | "
        << Count(r.xtermPlaced, r.xtermOpened) << " | " << Errors(r.xtermErrors) << " | " << r.latency.Summary() << " | "
        << Count(r.drawnPlaced, r.drawnOf) << " | "
        << Count(r.latePlaced, r.lateOpened) << " | " << Number(r.idleCpuMsPerMinute, "%.1f") << " | "
        << Number(r.idleWakeupsPerMinute, "%.1f") << " | "
        << Number(r.churnCpuMsPerMinute) << " | " << Count(r.churnPlaced, r.churnOpened, r.churnNear) << " | "
        << Number(r.rssStart, "%.1f") << " / " << Number(r.rssIdle, "%.1f") << " / " << Number(r.rssChurn, "%.1f") << " | "
        << Number(r.memoryEnd.pss, "%.1f") << " / " << Number(r.memoryEnd.priv, "%.1f") << " |\n";
  }
  const auto find = [&](const std::string& name) -> const Result* {
    for (const Result& r : results) {
      if (r.name == name) return &r;
    }
    return nullptr;
  };
  const auto ratio = [&](const char* what, const Result* a, double Result::*fa, const Result* b, double Result::*fb) {
    if (!a || !b || a->*fa < 0 || b->*fb <= 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "- %s: %.2f\n", what, a->*fa / (b->*fb));
    out << text;
  };
  out << "\nWhere the latency goes (median ms from the map of the plain windows): the window manager lists the "
         "window, then makes it the active window; the contestant's move has the frame at the target.\n";
  for (const Result& r : results) {
    if (r.latency.ms.empty()) continue;
    char text[200];
    std::snprintf(text, sizeof text, "- %s: listed %s, active %s, at the target %s\n", r.name.c_str(),
                  r.listed.ms.empty() ? "-" : Number(r.listed.Median(), "%.1f").c_str(),
                  r.activated.ms.empty() ? "-" : Number(r.activated.Median(), "%.1f").c_str(),
                  Number(r.latency.Median(), "%.1f").c_str());
    out << text;
  }
  out << "\nRatios from this run:\n";
  ratio("idle CPU, resident / floor", find("tarvik-resident"), &Result::idleCpuMsPerMinute, find("floor"),
        &Result::idleCpuMsPerMinute);
  ratio("idle CPU, QuickMove hidden / floor", find("tarvik-quick-hidden"), &Result::idleCpuMsPerMinute, find("floor"),
        &Result::idleCpuMsPerMinute);
  ratio("idle CPU, main window shown / floor", find("tarvik"), &Result::idleCpuMsPerMinute, find("floor"),
        &Result::idleCpuMsPerMinute);
  ratio("churn CPU, program / devilspie2", find("tarvik"), &Result::churnCpuMsPerMinute, find("devilspie2"),
        &Result::churnCpuMsPerMinute);
  ratio("churn CPU, program with QuickMove / devilspie2", find("tarvik-quick"), &Result::churnCpuMsPerMinute,
        find("devilspie2"), &Result::churnCpuMsPerMinute);
  ratio("churn CPU, program with QuickMove, main window hidden / devilspie2", find("tarvik-quick-hidden"),
        &Result::churnCpuMsPerMinute, find("devilspie2"), &Result::churnCpuMsPerMinute);
  ratio("latency median, QuickMove / devilspie2", find("tarvik-quick"), &Result::latencyMedian, find("devilspie2"),
        &Result::latencyMedian);
  ratio("latency median, QuickMove, main window hidden / devilspie2", find("tarvik-quick-hidden"),
        &Result::latencyMedian, find("devilspie2"), &Result::latencyMedian);
  ratio("RSS after churn, program with QuickMove / devilspie2", find("tarvik-quick"), &Result::rssChurn,
        find("devilspie2"), &Result::rssChurn);
  ratio("idle CPU, devilspie2 / floor", find("devilspie2"), &Result::idleCpuMsPerMinute, find("floor"),
        &Result::idleCpuMsPerMinute);
  return out.str();
}



}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--program") options.program = value;
    if (flag == "--window") options.window = value;
    if (flag == "--floor") options.floor = value;
    if (flag == "--out") options.out = value;
    if (flag == "--contestants") options.contestants = Split(value);
    if (flag == "--idle-seconds") options.idleSeconds = std::stoi(value);
    if (flag == "--churn-seconds") options.churnSeconds = std::stoi(value);
    if (flag == "--churn-windows") options.churnWindows = std::stoi(value);
    if (flag == "--plain") options.plain = std::stoi(value);
    if (flag == "--xterms") options.xterms = std::stoi(value);
    if (flag == "--late") options.late = std::stoi(value);
    if (flag == "--background") options.background = std::stoi(value);
    if (flag == "--contestant-core") options.contestantCore = value == "on";
  }
  if (options.program.empty() || options.window.empty() || options.floor.empty()) {
    std::fprintf(stderr, "usage: placement_bench --program P --window W --floor F [--out FILE] ...\n");
    return 2;
  }
  const ContestantCore core(options.contestantCore);
  g_core = &core;
  const std::string loadBefore = LoadAverage();
  std::vector<Result> results;
  for (const std::string& name : options.contestants) {
    std::fprintf(stderr, "== %s (load average %s)\n", name.c_str(), LoadAverage().c_str());
    Bench bench(options, name);
    if (auto result = bench.Run()) {
      results.push_back(*result);
      std::fprintf(stderr, "%s", Table({*result}).c_str());
    }
  }
  const std::string table = Table(results);
  std::printf("%s", table.c_str());
  std::ofstream(options.out) << "Test windows: " << options.plain << " plain, " << options.xterms << " xterm, "
                             << options.late << " late-titled; " << options.background << " other windows open; idle "
                             << options.idleSeconds << " s; churn " << options.churnWindows << " windows in "
                             << options.churnSeconds << " s. Xvfb 1024x768, openbox. Load average "
                             << loadBefore << " before, " << LoadAverage() << " after"
                             << (core.Describe().empty() ? "" : "; " + core.Describe()) << ".\n\n"
                             << table
                             << "\nPlaced means the outer frame is the target exactly (xterm: within one size step). "
                                "\"Within decorations\" counts the windows that were moved to the rule's rectangle "
                                "but whose frame is off the target by no more than the window's decorations: "
                                "devilspie2's set_window_geometry leaves the frame so on openbox (see its error "
                                "column). They count as not placed; latency is to the final rectangle all the "
                                "same.\n";
  return results.size() == options.contestants.size() ? 0 : 1;
}
