#include "platform/sway/sway_window_system.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/int32.h"
#include "platform/session_bus/session_bus.h"
#include "platform/sway/internal/sway_ipc.h"
#include "platform/sway/internal/sway_tree.h"
#include "resources/texts.h"
#include "platform/window_table/window_table.h"

namespace tarvik {
namespace {

// sway answers in well under a millisecond; a reply this late means it hangs.
constexpr std::chrono::milliseconds kReplyTimeout{2000};
// A Wayland client may still commit the size of an earlier configure after a move, and sway
// then gives the floating window that size instead (a window placed as it maps). A placed
// window is looked at again this long after, up to this many times, and placed again where its
// frame no longer is the one asked for.
constexpr int kKeepCheckMs = 100;
constexpr int kKeepChecks = 20;

// Beside the facts: the window's X id (Xwayland) and whether sway floats it.
struct SwayExtra {
  std::uint32_t x11Id = 0;
  bool floating = false;
};
using Table = WindowTable<SwayExtra>;

Rect Moved(const Rect& r, std::int64_t dx, std::int64_t dy) {
  return Rect{ClampToInt32(r.left + dx), ClampToInt32(r.top + dy), ClampToInt32(r.right + dx),
              ClampToInt32(r.bottom + dy)};
}

// A command for one window, named by its container number alone.
std::string ForWindow(std::uint64_t conId, const std::string& commands) {
  return "[con_id=" + std::to_string(conId) + "] " + commands;
}

// Floats a window and sets its outer frame (global coordinates): only a floating window can be
// placed, as `resize set` on a tiled one answers success and does nothing.
std::string PlaceCommand(std::uint64_t conId, const Rect& frame) {
  return ForWindow(conId, "floating enable, resize set " + std::to_string(frame.Width()) + " " +
                              std::to_string(frame.Height()) + ", move absolute position " +
                              std::to_string(frame.left) + " " + std::to_string(frame.top));
}

}  // namespace

class SwayWindowSystem::State {
 public:
  State(std::unique_ptr<sway::IpcConnection> requestConnection, std::unique_ptr<sway::IpcConnection> eventConnection,
        std::string asked, NoticeSink sink)
      : requests(std::move(requestConnection)),
        events(std::move(eventConnection)),
        askedPrimary(std::move(asked)),
        tell(std::move(sink)) {}

  // Subscribes the event connection to window events, and to output events where sway has them.
  bool Subscribe() {
    const auto window = events->Ask(sway::Request::Subscribe, R"(["window"])", kReplyTimeout);
    if (!window || !sway::ParseSubscribeReply(*window)) return false;
    const auto output = events->Ask(sway::Request::Subscribe, R"(["output"])", kReplyTimeout);
    outputEvents = output && sway::ParseSubscribeReply(*output);
    return !events->Broken();
  }

  void Watch() {
    notifier = std::make_unique<QSocketNotifier>(events->Fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &context, [this] { ReadEvents(); });
  }

  // Takes what the event connection holds: any event may change what the questions answer.
  void ReadEvents() {
    bool changed = false;
    for (const sway::Message& m : events->TakeMessages()) {
      if (m.type == sway::kWindowEvent || m.type == sway::kOutputEvent) changed = true;
    }
    if (events->Broken()) {
      notifier.reset();
      Lost();
      return;
    }
    if (changed) {
      stale = true;
      Changed();
    }
  }

  void Lost() {
    if (lost) return;
    lost = true;
    tell({NoticeTopic::Sway, texts::kSwayConnectionLost});
    // Nothing sway reported stands any longer; handles already given stay spent.
    for (auto& [id, e] : table.Entries()) table.Removed(id);
    table.Entries().clear();
    table.SetActive(0);
    Changed();
  }

  void Changed() {
    if (!onChange || notifyQueued) return;
    notifyQueued = true;
    QTimer::singleShot(0, &context, [this] {
      notifyQueued = false;
      if (onChange) onChange();
    });
  }

  // Reads sway's tree again when something may have changed since it was read.
  void Refresh() {
    if (!stale || lost) return;
    const auto reply = requests->Ask(sway::Request::GetTree, {}, kReplyTimeout);
    if (!reply) {
      Lost();
      return;
    }
    const auto tree = sway::ParseTree(*reply);
    if (!tree) return;  // kept as it was; asked again next time
    stale = false;
    Take(*tree);
  }

  void Take(const sway::Tree& tree) {
    std::unordered_set<NativeWindowId> seen;
    for (const sway::Window& w : tree.windows) {
      seen.insert(w.conId);
      Table::Entry* known = table.FindLive(w.conId);
      Table::Entry& e = known != nullptr ? *known : table.Added(w.conId);
      WindowFacts& f = e.facts;
      f.title = w.title;
      f.className = w.className;
      const auto dot = w.className.find(U'.');
      f.instance = w.className.substr(0, dot);
      f.windowClass = dot == Text::npos ? Text() : w.className.substr(dot + 1);
      f.processId = w.pid;
      f.minimised = w.scratchpad;
      f.maximisedVert = f.maximisedHorz = w.fullscreen;
      f.shown = true;
      e.extra = SwayExtra{w.x11Id, w.floating};
      table.SetOuter(e, w.outer);
    }
    std::vector<NativeWindowId> gone;
    for (const auto& [id, e] : table.Entries()) {
      if (seen.count(id) == 0) gone.push_back(id);
    }
    for (NativeWindowId id : gone) {
      table.Removed(id);
      // Nothing more is heard of a window that ended: its entry goes at once.
      table.Entries().erase(id);
    }
    table.SetActive(tree.focused);
    ChoosePrimary(tree.outputs);
    ready = true;
  }

  void ChoosePrimary(const std::vector<sway::Output>& outputs) {
    const sway::Output* chosen = nullptr;
    for (const sway::Output& o : outputs) {
      if (!askedPrimary.empty() && o.name == askedPrimary) chosen = &o;
    }
    if (chosen == nullptr && !outputs.empty()) {
      chosen = &outputs.front();
      if (!askedPrimary.empty() && !toldNoOutput) {
        toldNoOutput = true;
        tell({NoticeTopic::Sway, texts::kSwayNoOutputBefore + askedPrimary + texts::kSwayNoOutputAfter + chosen->name});
      }
    }
    if (chosen != nullptr) {
      primary = chosen->rect;
      primaryName = chosen->name;
    }
  }

  // Runs `command`; on a refusal, tells the user sway's reason (once for each reason).
  bool Run(const std::string& command) {
    if (lost) return false;
    const auto reply = requests->Ask(sway::Request::RunCommand, command, kReplyTimeout);
    stale = true;
    if (!reply) {
      Lost();
      return false;
    }
    const sway::CommandOutcome outcome = sway::ParseCommandReply(*reply);
    if (!outcome.ok) {
      refused = true;
      tell({NoticeTopic::Sway, texts::kSwayRefused + outcome.error});
      return false;
    }
    if (refused) {
      refused = false;
      tell({NoticeTopic::Sway, texts::kSwayCarriesOut, true});
    }
    return true;
  }

  // A placement just carried out, looked at again a few times (see kKeepCheckMs).
  void Keep(NativeWindowId id, const Rect& frame) {
    kept[id] = Kept{frame, kKeepChecks};
    if (!keepTimer.isActive()) keepTimer.start(kKeepCheckMs);
  }

  void CheckKept() {
    stale = true;
    Refresh();
    for (auto it = kept.begin(); it != kept.end();) {
      const Table::Entry* e = table.FindLive(it->first);
      if (e != nullptr && e->outer != it->second.frame) Run(PlaceCommand(it->first, it->second.frame));
      if (e == nullptr || --it->second.checksLeft <= 0) {
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
    if (kept.empty()) keepTimer.stop();
  }

  Table::Entry* Find(WindowHandle h) {
    Refresh();
    return table.FindLiveHandle(h);
  }

  std::unique_ptr<sway::IpcConnection> requests;
  std::unique_ptr<sway::IpcConnection> events;
  std::unique_ptr<QSocketNotifier> notifier;
  QObject context;
  struct Kept {
    Rect frame;
    int checksLeft = 0;
  };
  std::unordered_map<NativeWindowId, Kept> kept;
  QTimer keepTimer;
  BusScreenSaver screenSaver;
  Table table{0};
  std::string askedPrimary;
  std::string primaryName;
  Rect primary;
  NoticeSink tell;
  std::function<void()> onChange;
  bool notifyQueued = false;
  bool stale = true;
  bool ready = false;
  bool lost = false;
  bool refused = false;
  bool outputEvents = false;
  bool toldNoOutput = false;
  bool toldNoPointer = false;
};

std::unique_ptr<SwayWindowSystem> SwayWindowSystem::Connect(const std::string& socketPath,
                                                            const std::string& primaryOutput, NoticeSink tell) {
  if (socketPath.empty()) {
    tell({NoticeTopic::Sway, texts::kSwayNoSocket});
    return nullptr;
  }
  std::string error;
  auto requests = sway::IpcConnection::Open(socketPath, &error);
  auto events = requests ? sway::IpcConnection::Open(socketPath, &error) : nullptr;
  if (!requests || !events) {
    tell({NoticeTopic::Sway, texts::kSwayUnreachableBefore + socketPath + texts::kSwayUnreachableMiddle + error +
                                 texts::kSwayUnreachableAfter});
    return nullptr;
  }
  auto state = std::make_unique<State>(std::move(requests), std::move(events), primaryOutput, tell);
  // Subscribed before the tree is read, so that no change between the two goes unheard.
  const bool subscribed = state->Subscribe();
  state->Refresh();
  if (!subscribed || !state->ready) {
    tell({NoticeTopic::Sway, texts::kSwayNoTree});
    return nullptr;
  }
  state->Watch();
  QObject::connect(&state->keepTimer, &QTimer::timeout, &state->context, [s = state.get()] { s->CheckKept(); });
  // Events that came with the subscriptions' answers.
  if (!state->events->TakeMessages().empty()) state->stale = true;
  return std::unique_ptr<SwayWindowSystem>(new SwayWindowSystem(std::move(state)));
}

SwayWindowSystem::SwayWindowSystem(std::unique_ptr<State> state) : state_(std::move(state)) {}

SwayWindowSystem::~SwayWindowSystem() = default;

void SwayWindowSystem::BeginTick() {
  state_->ReadEvents();
  // No event tells a move or a resize: the tree is read again at the first question of the tick.
  state_->stale = true;
}

WindowHandle SwayWindowSystem::GetForegroundWindow() {
  state_->Refresh();
  return state_->table.ActiveHandle();
}

Rect SwayWindowSystem::GetWindowRect(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? Moved(e->outer, -std::int64_t{state_->primary.left}, -std::int64_t{state_->primary.top}) : Rect();
}

const WindowFacts* SwayWindowSystem::LiveFacts(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? &e->facts : nullptr;
}

bool SwayWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height) {
  return PlaceWindow(w, x, y, width, height);
}

bool SwayWindowSystem::PlaceWindow(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
  const auto* e = state_->Find(w);
  if (!e) return false;
  const NativeWindowId id = *state_->table.Resolve(w);
  const std::int64_t left = std::int64_t{x} + state_->primary.left;
  const std::int64_t top = std::int64_t{y} + state_->primary.top;
  const Rect asked{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + width), ClampToInt32(top + height)};
  if (!state_->Run(PlaceCommand(id, asked))) return false;
  const auto* now = state_->Find(w);
  // A client's late commit of its tiled size may have come between the command and the look:
  // asked once more, a frame that sway clamps stays clamped, and one it took from the client lands.
  if (now != nullptr && now->outer != asked && state_->Run(PlaceCommand(id, asked))) now = state_->Find(w);
  if (now == nullptr || now->outer != asked) return false;
  state_->Keep(id, asked);
  return true;
}

void SwayWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  const auto* e = state_->Find(w);
  if (!e) return;
  const std::uint64_t id = *state_->table.Resolve(w);
  if (command == ShowCommand::Hide) {
    if (!e->facts.minimised) state_->Run(ForWindow(id, "move scratchpad"));
    return;
  }
  // sway carries a command out before it answers: no wait is needed.
  if (e->facts.Maximised()) state_->Run(ForWindow(id, "fullscreen disable"));
  if (e->facts.minimised) state_->Run(ForWindow(id, "scratchpad show"));
}

WindowHandle SwayWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  state_->Refresh();
  // The oldest window of those that match: sway numbers its containers upwards.
  return state_->table.FirstMatching(className, title);
}

void SwayWindowSystem::SetForegroundWindow(WindowHandle w) {
  if (state_->Find(w) != nullptr) state_->Run(ForWindow(*state_->table.Resolve(w), "focus"));
}

std::optional<Point> SwayWindowSystem::GetCursorPos() { return std::nullopt; }

void SwayWindowSystem::FollowCursor(bool needed) {
  if (!needed || state_->toldNoPointer) return;
  state_->toldNoPointer = true;
  state_->tell({NoticeTopic::Pointer, texts::kSwayNoPointer});
}

Rect SwayWindowSystem::GetScreenRect() {
  state_->Refresh();
  return Rect{0, 0, state_->primary.Width(), state_->primary.Height()};
}

bool SwayWindowSystem::IsScreenSaverRunning() { return state_->screenSaver.Active(); }

WindowHandle SwayWindowSystem::HandleOfX11Window(std::uint32_t xid) {
  if (xid == 0) return 0;
  state_->Refresh();
  for (const auto& [id, e] : state_->table.Entries()) {
    if (e.Alive() && e.extra.x11Id == xid) return state_->table.HandleOf(id);
  }
  return 0;
}

void SwayWindowSystem::SetChangeHandler(std::function<void()> handler) { state_->onChange = std::move(handler); }

bool SwayWindowSystem::Ready() const { return state_->ready && !state_->lost; }

Rect SwayWindowSystem::PrimaryOutput() const { return state_->primary; }

std::string SwayWindowSystem::PrimaryOutputName() const { return state_->primaryName; }

bool SwayWindowSystem::FollowsOutputEvents() const { return state_->outputEvents; }

}  // namespace tarvik
