#include "platform/wayfire/wayfire_window_system.h"

#include <QJsonArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/int32.h"
#include "platform/session_bus/session_bus.h"
#include "platform/wayfire/internal/wayfire_ipc.h"
#include "resources/texts.h"
#include "platform/window_table/window_table.h"

namespace tarvik {
namespace {

// How long a placement waits for Wayfire to report where the window ended up: a Wayland
// client takes a new size within milliseconds; only a size nobody takes waits it out.
constexpr int kSettleMs = 1000;
// How long more it waits once the window has reported another size.
constexpr int kOtherSizeGraceMs = 500;
// How long ShowWindow(Normal) waits for a minimised window to come back.
constexpr int kRestoreWaitMs = 500;

// The events the layer follows. Those of workspaces move every window's coordinates, so they
// are answered by asking for the windows again. No event tells of an output that came or went:
// the outputs are asked for at each tick and before each placement.
const char* const kEvents[] = {
    "view-mapped",         "view-unmapped",         "view-focused",    "view-title-changed",
    "view-app-id-changed", "view-geometry-changed", "view-set-output", "view-minimized",
    "view-tiled",          "view-fullscreen",       "view-wset-changed", "output-wset-changed",
    "wset-workspace-changed",
};

// Wayfire's edges of a tiled window; all four is a maximised one.
constexpr int kEdgeTop = 1, kEdgeBottom = 2, kEdgeLeft = 4, kEdgeRight = 8;

struct WayfireExtra {
  std::uint64_t viewId = 0;
  std::uint64_t outputId = 0;
  Rect relative;  // the geometry as Wayfire gave it, relative to its output's workspace in view
  std::uint64_t geometryReports = 0;
};
using Table = WindowTable<WayfireExtra>;

struct Output {
  std::uint64_t id = 0;
  Rect geometry;  // in Wayfire's layout
  friend bool operator==(const Output&, const Output&) = default;
};

std::int32_t ToInt(const QJsonValue& v) {
  const double d = std::round(v.toDouble());
  return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(d);
}

std::uint64_t ToId(const QJsonValue& v) {
  const qint64 n = v.toInteger(-1);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

Rect RectOf(const QJsonValue& v) {
  const QJsonObject g = v.toObject();
  const std::int64_t x = ToInt(g.value(QStringLiteral("x"))), y = ToInt(g.value(QStringLiteral("y")));
  const std::int64_t w = ToInt(g.value(QStringLiteral("width"))), h = ToInt(g.value(QStringLiteral("height")));
  return Rect{ClampToInt32(x), ClampToInt32(y), ClampToInt32(x + w), ClampToInt32(y + h)};
}

Rect Moved(const Rect& r, std::int64_t dx, std::int64_t dy) {
  return Rect{ClampToInt32(r.left + dx), ClampToInt32(r.top + dy), ClampToInt32(r.right + dx),
              ClampToInt32(r.bottom + dy)};
}

bool Contains(const Rect& r, std::int64_t x, std::int64_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::int64_t Overlap(const Rect& a, const Rect& b) {
  const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

QJsonObject Geometry(const Rect& r) {
  return {{QStringLiteral("x"), r.left},
          {QStringLiteral("y"), r.top},
          {QStringLiteral("width"), r.Width()},
          {QStringLiteral("height"), r.Height()}};
}

// Wayfire's error text as one short line: it is shown to the user, never used otherwise.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (line.size() >= 200) {
      line += "...";
      break;
    }
    line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  }
  return line;
}

bool NoSuchMethod(const WayfireIpc::Reply& reply) {
  return reply.refused && reply.error.find("No such method") != std::string::npos;
}

}  // namespace

class WayfireWindowSystem::State {
 public:
  State(const std::string& socketPath, NoticeSink warn)
      : ipc([this](const QJsonObject& e) { OnEvent(e); }), warn_(std::move(warn)) {
    Start(socketPath);
  }

  void Tell(const std::string& line) {
    if (!told_.insert(line).second) return;
    if (warn_) warn_({NoticeTopic::WindowSystem, line});
  }

  void Refused(const char* method, const WayfireIpc::Reply& reply) {
    Tell(texts::kWayfireRefusedBefore + std::string(method) + ": " + OneLine(reply.error));
  }

  void Start(const std::string& path) {
    if (path.empty()) {
      Tell(texts::kWayfireNoSocket);
      return;
    }
    std::string error;
    if (!ipc.Connect(path, error)) {
      Tell(texts::kWayfireSocketBefore + path + ": " + error + texts::kWayfireSocketAfter);
      return;
    }
    QJsonArray events;
    for (const char* e : kEvents) events.append(QString::fromUtf8(e));
    WayfireIpc::Reply watch = ipc.Call("window-rules/events/watch", {{QStringLiteral("events"), events}});
    // A Wayfire without one of these events refuses the list: then it sends all of them.
    if (watch.refused && watch.error.find("Event not found") != std::string::npos) {
      watch = ipc.Call("window-rules/events/watch", {});
    }
    if (!watch.ok()) {
      if (NoSuchMethod(watch)) {
        Tell(texts::kWayfireNoRulesPlugin);
      } else {
        Tell(texts::kWayfireSocketBefore + path + ": " + OneLine(watch.error) + texts::kWayfireSocketAfter);
      }
      ipc.Close();
      return;
    }
    if (!Resync()) {
      ipc.Close();
      return;
    }
    notifier = std::make_unique<QSocketNotifier>(ipc.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &context, [this] { Read(); });
    ready = true;
    Drain();
  }

  // Asks for the outputs, the windows and the focus anew.
  bool Resync() {
    resyncDue = false;
    std::optional<std::vector<Output>> now = ListOutputs();
    if (!now) return false;
    outputs = std::move(*now);
    primary = outputs.empty() ? Rect{} : outputs.front().geometry;
    const WayfireIpc::Reply viewsReply = ipc.Call("window-rules/list-views", {});
    if (!viewsReply.ok()) return Failed("window-rules/list-views", viewsReply);
    std::set<std::uint64_t> listed;
    for (const QJsonValue& v : viewsReply.value.toArray()) {
      if (Take(v.toObject())) listed.insert(ToId(v.toObject().value(QStringLiteral("id"))));
    }
    std::vector<std::uint64_t> gone;
    for (const auto& [viewId, n] : native) {
      if (listed.count(viewId) == 0) gone.push_back(viewId);
    }
    for (std::uint64_t viewId : gone) Remove(viewId);
    const WayfireIpc::Reply focused = ipc.Call("window-rules/get-focused-view", {});
    if (!focused.ok()) return Failed("window-rules/get-focused-view", focused);
    const QJsonValue info = focused.value.toObject().value(QStringLiteral("info"));
    Focus(info.isObject() ? ToId(info.toObject().value(QStringLiteral("id"))) : 0);
    Changed();
    return true;
  }

  std::optional<std::vector<Output>> ListOutputs() {
    const WayfireIpc::Reply reply = ipc.Call("window-rules/list-outputs", {});
    if (!reply.ok()) {
      Failed("window-rules/list-outputs", reply);
      return std::nullopt;
    }
    std::vector<Output> list;
    for (const QJsonValue& o : reply.value.toArray()) {
      list.push_back(Output{ToId(o.toObject().value(QStringLiteral("id"))),
                            RectOf(o.toObject().value(QStringLiteral("geometry")))});
    }
    return list;
  }

  // Asks for the windows again when the outputs are not those known.
  void CheckOutputs() {
    if (!ready) return;
    Drain();
    const std::optional<std::vector<Output>> now = ListOutputs();
    if (now && *now != outputs) resyncDue = true;
    Drain();
  }

  bool Failed(const char* method, const WayfireIpc::Reply& reply) {
    if (reply.refused) Refused(method, reply);
    if (!ipc.Connected()) Lost();
    return false;
  }

  // Takes a view as Wayfire reports it; false for what is not a window of the user's (a panel,
  // a menu, a view not shown yet).
  bool Take(const QJsonObject& view) {
    const std::uint64_t viewId = ToId(view.value(QStringLiteral("id")));
    if (viewId == 0 || view.value(QStringLiteral("role")).toString() != QStringLiteral("toplevel")) return false;
    auto known = native.find(viewId);
    if (!view.value(QStringLiteral("mapped")).toBool()) return known != native.end();
    if (known == native.end()) known = native.emplace(viewId, nextNative++).first;
    const bool made = table.Find(known->second) == nullptr;
    Table::Entry& entry = made ? table.Added(known->second) : table.Use(known->second);
    WindowFacts& f = entry.facts;
    f.shown = true;
    f.minimised = view.value(QStringLiteral("minimized")).toBool();
    const int edges = view.value(QStringLiteral("tiled-edges")).toInt();
    const bool fullscreen = view.value(QStringLiteral("fullscreen")).toBool();
    f.maximisedVert = fullscreen || (edges & (kEdgeTop | kEdgeBottom)) == (kEdgeTop | kEdgeBottom);
    f.maximisedHorz = fullscreen || (edges & (kEdgeLeft | kEdgeRight)) == (kEdgeLeft | kEdgeRight);
    f.title = view.value(QStringLiteral("title")).toString().toStdU32String();
    const Text app = view.value(QStringLiteral("app-id")).toString().toStdU32String();
    f.instance = f.windowClass = app;
    f.className = app + U"." + app;
    const qint64 pid = view.value(QStringLiteral("pid")).toInteger(-1);
    f.processId = pid > 0 && pid <= UINT32_MAX ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(pid))
                                               : std::nullopt;
    entry.extra.viewId = viewId;
    entry.extra.outputId = ToId(view.value(QStringLiteral("output-id")));
    entry.extra.relative = RectOf(view.value(QStringLiteral("geometry")));
    table.SetOuter(entry, ToScreen(entry.extra.outputId, entry.extra.relative));
    if (viewId == focusedView) table.SetActive(known->second);
    return true;
  }

  void Remove(std::uint64_t viewId) {
    const auto it = native.find(viewId);
    if (it == native.end()) return;
    if (table.Active() == it->second) table.SetActive(0);
    table.Removed(it->second);
    // Nothing more is heard of a window that ended: its entry goes at once.
    table.Entries().erase(it->second);
    native.erase(it);
  }

  void Focus(std::uint64_t viewId) {
    focusedView = viewId;
    const auto it = native.find(viewId);
    table.SetActive(it == native.end() ? 0 : it->second);
  }

  void OnEvent(const QJsonObject& event) {
    ++reports;
    const QString name = event.value(QStringLiteral("event")).toString();
    if (name.startsWith(QStringLiteral("view-"))) {
      const QJsonValue view = event.value(QStringLiteral("view"));
      const std::uint64_t viewId = view.isObject() ? ToId(view.toObject().value(QStringLiteral("id"))) : 0;
      if (name == QStringLiteral("view-unmapped")) {
        Remove(viewId);
      } else if (view.isObject()) {
        Take(view.toObject());
        if (name == QStringLiteral("view-geometry-changed")) {
          const auto it = native.find(viewId);
          if (Table::Entry* e = it == native.end() ? nullptr : table.Find(it->second)) ++e->extra.geometryReports;
        }
        // A window on another workspace set or output: its coordinates are relative to that.
        if (name == QStringLiteral("view-wset-changed")) resyncDue = true;
      }
      if (name == QStringLiteral("view-focused")) Focus(viewId);
    } else {
      // Outputs came or went, or a workspace came into view: every window's place is asked again.
      resyncDue = true;
    }
    Changed();
  }

  // What came on the connection, then what is due because of it.
  void Read() {
    if (!ipc.ReadAvailable()) {
      Lost();
      return;
    }
    Drain();
  }

  // Takes what is buffered and answers a resync that events asked for.
  void Drain() {
    if (!ipc.Connected()) return;
    if (!ipc.ReadAvailable()) {
      Lost();
      return;
    }
    while (resyncDue && ipc.Connected()) {
      if (!Resync()) break;
      if (!ipc.ReadAvailable()) Lost();
    }
  }

  // The connection ended: what Wayfire reported is gone with it.
  void Lost() {
    if (!ready) return;
    ready = false;
    if (notifier) notifier->setEnabled(false);
    Tell(texts::kWayfireGone);
    for (const auto& [viewId, n] : native) table.Removed(n);
    table.Entries().clear();
    native.clear();
    focusedView = 0;
    table.SetActive(0);
    Changed();
  }

  void Changed() {
    if (!onChange || notifyQueued) return;
    notifyQueued = true;
    QTimer::singleShot(0, &context, [this] { Notify(); });
  }

  void Notify() {
    if (waiting > 0) return;  // told once the wait is over
    notifyQueued = false;
    if (onChange) onChange();
  }

  Table::Entry* Find(WindowHandle h) { return table.FindLiveHandle(h); }

  const Output* OutputById(std::uint64_t id) const {
    for (const Output& o : outputs) {
      if (o.id == id) return &o;
    }
    return nullptr;
  }

  // Wayfire's output-relative geometry to the screen's coordinates.
  Rect ToScreen(std::uint64_t outputId, const Rect& relative) const {
    const Output* o = OutputById(outputId);
    const Rect origin = o ? o->geometry : primary;
    return Moved(relative, std::int64_t{origin.left} - primary.left, std::int64_t{origin.top} - primary.top);
  }

  // The output a rectangle of Wayfire's layout goes on: the one under its top-left corner, else
  // the one it overlaps most, else the first.
  const Output* OutputFor(const Rect& global) const {
    for (const Output& o : outputs) {
      if (Contains(o.geometry, global.left, global.top)) return &o;
    }
    const Output* best = nullptr;
    std::int64_t most = 0;
    for (const Output& o : outputs) {
      const std::int64_t overlap = Overlap(o.geometry, global);
      if (overlap > most) {
        most = overlap;
        best = &o;
      }
    }
    return best ? best : outputs.empty() ? nullptr : &outputs.front();
  }

  // Handles what comes on the connection until `done` or `ms` have passed.
  template <class Done>
  bool WaitFor(Done done, int ms) {
    ++waiting;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool met = done();
    while (!met && ipc.Connected()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      if (!ipc.WaitAndRead(static_cast<int>(left))) Lost();
      met = done();
    }
    --waiting;
    if (notifyQueued) QTimer::singleShot(0, &context, [this] { Notify(); });
    return met;
  }

  WayfireIpc ipc;
  NoticeSink warn_;
  std::set<std::string> told_;
  QObject context;
  std::unique_ptr<QSocketNotifier> notifier;
  BusScreenSaver screenSaver;
  Table table{0};
  std::unordered_map<std::uint64_t, NativeWindowId> native;  // Wayfire's view id to the layer's own
  NativeWindowId nextNative = 1;
  std::uint64_t focusedView = 0;  // Wayfire's focused view, a window of the user's or not
  std::vector<Output> outputs;
  Rect primary;
  bool ready = false;
  bool resyncDue = false;
  std::function<void()> onChange;
  bool notifyQueued = false;
  int waiting = 0;
  std::uint64_t reports = 0;
};

WayfireWindowSystem::WayfireWindowSystem(const std::string& socketPath, NoticeSink warn, WindowSystem* x11)
    : state_(std::make_unique<State>(socketPath, std::move(warn))), x11_(x11) {}

WayfireWindowSystem::~WayfireWindowSystem() = default;

void WayfireWindowSystem::BeginTick() { state_->CheckOutputs(); }

WindowHandle WayfireWindowSystem::GetForegroundWindow() { return state_->table.ActiveHandle(); }

Rect WayfireWindowSystem::GetWindowRect(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? e->outer : Rect();
}

const WindowFacts* WayfireWindowSystem::LiveFacts(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? &e->facts : nullptr;
}

bool WayfireWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height) {
  return PlaceWindow(w, x, y, width, height);
}

bool WayfireWindowSystem::PlaceWindow(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height) {
  State& s = *state_;
  s.CheckOutputs();
  const Table::Entry* e = s.Find(w);
  if (!e) return false;
  const Rect global = Moved(Rect{x, y, static_cast<std::int32_t>(std::int64_t{x} + width),
                                 static_cast<std::int32_t>(std::int64_t{y} + height)},
                            s.primary.left, s.primary.top);
  const Output* output = s.OutputFor(global);
  if (!output || width <= 0 || height <= 0) return false;
  const std::uint64_t outputId = output->id;
  const Rect relative = Moved(global, -std::int64_t{output->geometry.left}, -std::int64_t{output->geometry.top});
  if (e->extra.outputId == outputId && e->extra.relative == relative) return true;
  // The criteria are Wayfire's numeric ids alone; nothing of the window's own goes into a request.
  const WayfireIpc::Reply reply = s.ipc.Call(
      "window-rules/configure-view", {{QStringLiteral("id"), static_cast<qint64>(e->extra.viewId)},
                                      {QStringLiteral("output_id"), static_cast<qint64>(outputId)},
                                      {QStringLiteral("geometry"), Geometry(relative)}});
  if (!reply.ok()) {
    s.Failed("window-rules/configure-view", reply);
    s.Drain();
    return false;
  }
  // Wayfire's own answer comes at once; the window's reaches it once the client has taken the
  // size. A client that takes a size of its own tells so in its next report: a short while more
  // is given then, since the report may be one the client sent before it saw the request (a
  // window just shown settles its decorations). A report of the old size is also what a move to
  // another output or a slow client gives before the new size, and what Wayfire leaves of a frame
  // without room for its content: only the whole bound tells those apart.
  const std::uint64_t reportsBefore = e->extra.geometryReports;
  const std::int32_t widthBefore = e->extra.relative.Width(), heightBefore = e->extra.relative.Height();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  bool placed = false;
  for (;;) {
    const Table::Entry* now = s.Find(w);
    if (!now) break;
    if (now->extra.outputId == outputId && now->extra.relative == relative) {
      placed = true;
      break;
    }
    const auto clock = std::chrono::steady_clock::now();
    const bool ownSize = now->extra.relative.Width() != widthBefore || now->extra.relative.Height() != heightBefore;
    if (now->extra.geometryReports != reportsBefore && ownSize) {
      deadline = std::min(deadline, clock + std::chrono::milliseconds(kOtherSizeGraceMs));
    }
    if (clock >= deadline) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock).count();
    ++s.waiting;
    const bool open = s.ipc.WaitAndRead(static_cast<int>(std::max<std::int64_t>(1, left)));
    --s.waiting;
    if (!open) s.Lost();
  }
  if (s.notifyQueued) QTimer::singleShot(0, &s.context, [&s] { s.Notify(); });
  s.Drain();
  return placed;
}

void WayfireWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  State& s = *state_;
  const auto* e = s.Find(w);
  if (!e) return;
  const bool minimise = command == ShowCommand::Hide;
  if (!minimise && !e->facts.minimised) return;
  const WayfireIpc::Reply reply =
      s.ipc.Call("wm-actions/set-minimized",
                 {{QStringLiteral("view_id"), static_cast<qint64>(e->extra.viewId)}, {QStringLiteral("state"), minimise}});
  if (!reply.ok()) {
    if (NoSuchMethod(reply)) {
      s.Tell(texts::kWayfireNoActions);
    } else {
      s.Failed("wm-actions/set-minimized", reply);
    }
    s.Drain();
    return;
  }
  if (!minimise) {
    s.WaitFor(
        [&] {
          const auto* now = s.Find(w);
          return now == nullptr || !now->facts.minimised;
        },
        kRestoreWaitMs);
  }
  s.Drain();
}

WindowHandle WayfireWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  // The first window Wayfire reported of those that match: the layer numbers them upwards.
  return state_->table.FirstMatching(className, title);
}

void WayfireWindowSystem::SetForegroundWindow(WindowHandle w) {
  State& s = *state_;
  const auto* e = s.Find(w);
  if (!e) return;
  const WayfireIpc::Reply reply =
      s.ipc.Call("window-rules/focus-view", {{QStringLiteral("id"), static_cast<qint64>(e->extra.viewId)}});
  if (!reply.ok()) s.Failed("window-rules/focus-view", reply);
  s.Drain();
}

std::optional<Point> WayfireWindowSystem::GetCursorPos() {
  State& s = *state_;
  const std::optional<Point> nowhere;
  if (!s.ready) return nowhere;
  const WayfireIpc::Reply reply = s.ipc.Call("window-rules/get_cursor_position", {});
  if (!reply.ok()) {
    s.Failed("window-rules/get_cursor_position", reply);
    s.Drain();
    return nowhere;
  }
  s.Drain();
  const QJsonObject pos = reply.value.toObject().value(QStringLiteral("pos")).toObject();
  if (!pos.contains(QStringLiteral("x")) || !pos.contains(QStringLiteral("y"))) return nowhere;
  const std::int64_t x = std::int64_t{ToInt(pos.value(QStringLiteral("x")))} - s.primary.left;
  const std::int64_t y = std::int64_t{ToInt(pos.value(QStringLiteral("y")))} - s.primary.top;
  return Point{ClampToInt32(x), ClampToInt32(y)};
}

Rect WayfireWindowSystem::GetScreenRect() { return Rect{0, 0, state_->primary.Width(), state_->primary.Height()}; }

bool WayfireWindowSystem::IsScreenSaverRunning() { return state_->screenSaver.Active(); }

bool WayfireWindowSystem::Ready() const { return state_->ready && state_->primary.Width() > 0; }

Rect WayfireWindowSystem::PrimaryOutput() const { return state_->primary; }

WindowHandle WayfireWindowSystem::HandleOfX11Window(const X11WindowFacts& facts) {
  if (!facts.pid) return 0;
  state_->Drain();
  NativeWindowId found = 0;
  bool sized = false;
  for (const auto& [id, e] : state_->table.Entries()) {
    if (!e.Alive() || e.facts.processId != facts.pid || e.facts.windowClass != facts.windowClass ||
        e.facts.title != facts.title) {
      continue;
    }
    const bool sameSize = e.outer.Width() == facts.outer.Width() && e.outer.Height() == facts.outer.Height();
    if (found == 0 || (sameSize && !sized)) {
      found = id;
      sized = sameSize;
    }
  }
  return found == 0 ? 0 : state_->table.HandleOf(found);
}

WindowHandle WayfireWindowSystem::HandleOfX11Window(std::uint32_t xid) {
  const WindowHandle h = x11_ != nullptr ? x11_->HandleOfX11Window(xid) : 0;
  if (h == 0) return 0;
  // "instance.Class": the program's own instance name has no dot.
  const Text className = x11_->GetClassName(h);
  const std::size_t dot = className.find(U'.');
  return HandleOfX11Window(X11WindowFacts{x11_->GetWindowProcessId(h),
                                          dot == Text::npos ? className : className.substr(dot + 1),
                                          x11_->GetWindowText(h), x11_->GetWindowRect(h)});
}

void WayfireWindowSystem::SetChangeHandler(std::function<void()> handler) { state_->onChange = std::move(handler); }

std::uint64_t WayfireWindowSystem::ReportsTaken() const { return state_->reports; }

}  // namespace tarvik
