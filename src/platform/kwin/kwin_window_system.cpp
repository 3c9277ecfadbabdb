#include "platform/kwin/kwin_window_system.h"

#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <unordered_map>
#include <unordered_set>

#include "core/int32.h"
#include "platform/kwin/kwin_script_link.h"
#include "platform/session_bus/session_bus.h"
#include "platform/window_table/window_table.h"

namespace tarvik {
namespace {

// How long a new window is held unseen at most while the program has not looked at it.
constexpr int kHoldMs = 50;
// How long ShowWindow(Normal) waits for KWin to report a restored window.
constexpr std::chrono::milliseconds kRestoreWait{500};

// Beside the facts: KWin's own id of the window, its X id (XWayland) and whether it is a normal window.
struct KWinExtra {
  std::string kwinId;
  std::uint32_t x11Id = 0;
  bool normal = false;
};
using Table = WindowTable<KWinExtra>;

QString IdText(const std::string& id) { return QString::fromStdString(id); }

// What the X11 layer reads of an XWayland window itself.
struct X11WindowFacts {
  std::optional<std::uint32_t> pid;
  Text className;
  Text title;
  Rect outer;
};

Rect Moved(const Rect& r, std::int32_t dx, std::int32_t dy) {
  return Rect{ClampToInt32(std::int64_t{r.left} + dx), ClampToInt32(std::int64_t{r.top} + dy),
              ClampToInt32(std::int64_t{r.right} + dx), ClampToInt32(std::int64_t{r.bottom} + dy)};
}

}  // namespace

class KWinWindowSystem::State {
 public:
  State(KWinWindowSystem& owner, const std::string& scriptPath, NoticeSink warn, WindowSystem* ownWindows)
      : layer(owner), x11(ownWindows), link(QString::fromStdString(scriptPath), Events(std::move(warn))) {
    link.Start();
  }

  KWinScriptEvents Events(NoticeSink warn) {
    KWinScriptEvents e;
    e.started = [this] {
      // The same KWin: its windows keep their ids, and so their handles. Those the script does
      // not report again have ended meanwhile.
      unconfirmed.clear();
      for (const auto& [id, n] : native) unconfirmed.insert(id);
      // A script (re)started follows no pointer and holds no window until told.
      if (followingCursor) link.Send(CursorRequest(true));
      if (holding) link.Send(HoldRequest(true, holdMs));
    };
    e.reported = [this] {
      for (const std::string& id : unconfirmed) Remove(id);
      unconfirmed.clear();
      Changed();
    };
    // While the same KWin runs, its windows stay as last reported until the script is back.
    e.lost = [this](bool kwinEnded) {
      unconfirmed.clear();
      if (kwinEnded) Forget();
    };
    e.window = [this](const KWinWindowReport& r) {
      unconfirmed.erase(r.id);
      // KWin's ids are texts: the layer numbers the windows in the order it learns of them, and
      // never gives a number twice, so no handle is given twice either.
      auto [it, made] = native.try_emplace(r.id, 0);
      if (made) it->second = nextNative++;
      Table::Entry& entry = made ? table.Added(it->second) : table.Use(it->second);
      WindowFacts& f = entry.facts;
      f.minimised = r.minimized;
      f.maximisedVert = f.maximisedHorz = r.maximized;
      f.shown = true;
      f.title = r.caption;
      f.instance = r.resourceName;
      f.windowClass = r.resourceClass;
      f.className = r.resourceName + U"." + r.resourceClass;
      f.processId = r.pid;
      entry.extra = KWinExtra{r.id, r.x11Id, r.normal};
      table.SetOuter(entry, r.frame);
      if (r.id == activeId) {
        table.SetActive(it->second);
        activeIsOwn = IsOwn(r);
        if (!activeIsOwn) lastOtherActive = r.id;
      }
      if (r.id == ownSteppingAside) BringBackTheOneBefore();
      Changed();
    };
    e.removed = [this](const std::string& id) {
      unconfirmed.erase(id);
      Remove(id);
      if (id == ownSteppingAside) BringBackTheOneBefore();
      Changed();
    };
    e.activated = [this](const std::string& id) {
      // KWin may activate a new window before it reports it: the window becomes the active
      // one once it is reported.
      const std::string before = activeId;
      const bool beforeWasOwn = activeIsOwn;
      activeId = id;
      const auto it = native.find(id);
      table.SetActive(it == native.end() ? 0 : it->second);
      const auto* entry = it == native.end() ? nullptr : table.FindLive(it->second);
      activeIsOwn = entry != nullptr && entry->facts.processId == ownPid;
      ownSteppingAside.clear();
      if (entry != nullptr && !activeIsOwn) lastOtherActive = id;
      if (id.empty() && beforeWasOwn) {
        ownSteppingAside = before;
        BringBackTheOneBefore();
      }
      Changed();
    };
    e.primaryOutput = [this](const Rect& r) { primary = r; };
    e.cursor = [this](const Point& p) {
      if (followingCursor) cursor = p;
    };
    e.warn = std::move(warn);
    return e;
  }

  static QStringList HoldRequest(bool on, int ms) {
    return {QStringLiteral("hold"), on ? QStringLiteral("on") : QStringLiteral("off"), QString::number(ms)};
  }

  static QStringList CursorRequest(bool on) {
    return {QStringLiteral("cursor"), on ? QStringLiteral("on") : QStringLiteral("off")};
  }

  bool IsOwn(const KWinWindowReport& r) const { return r.pid == ownPid; }

  // KWin 6 makes no window active when the active one goes and the window in front before it is
  // on another output (KWin 5.27 and the X11 window managers make that one active). When it is
  // one of the program's own windows that stepped aside (hidden or minimised, as for a capture),
  // the window that was in front before it is brought back, as on the other desktops. Only once
  // the own window is gone or minimised: a window that is merely no longer active (the user
  // clicked the desktop) leaves the focus where KWin put it.
  void BringBackTheOneBefore() {
    if (ownSteppingAside.empty() || !activeId.empty()) return;
    const auto own = native.find(ownSteppingAside);
    if (own != native.end()) {
      const auto* e = table.FindLive(own->second);
      if (e != nullptr && !e->facts.minimised) return;
    }
    ownSteppingAside.clear();
    const auto other = native.find(lastOtherActive);
    if (other == native.end()) return;
    const auto* e = table.FindLive(other->second);
    if (e == nullptr || e->facts.minimised) return;
    link.Send({QStringLiteral("activate"), IdText(lastOtherActive)});
  }

  void Remove(const std::string& id) {
    const auto it = native.find(id);
    if (it == native.end()) return;
    if (table.Active() == it->second) table.SetActive(0);
    decided.erase(id);
    table.Removed(it->second);
    // Nothing more is heard of a window that ended: its entry goes at once.
    table.Entries().erase(it->second);
    native.erase(it);
  }

  // What KWin reported is gone with it; handles already given stay spent.
  void Forget() {
    for (const auto& [id, n] : native) table.Removed(n);
    table.Entries().clear();
    native.clear();
    decided.clear();
    activeId.clear();
    activeIsOwn = false;
    lastOtherActive.clear();
    ownSteppingAside.clear();
    table.SetActive(0);
    Changed();
  }

  void Changed() {
    ++reports;
    if (!onChange || notifyQueued) return;
    notifyQueued = true;
    QTimer::singleShot(0, &link, [this] { Notify(); });
  }

  void Notify() {
    if (layer.Waiting()) return;  // told once the wait is over
    notifyQueued = false;
    if (onChange) onChange();
    LetForegroundGo();
  }

  // The controller has looked at the foreground window now (and asked for its frame, if it
  // places it): a window the script holds for that is let go.
  void LetForegroundGo() {
    if (!holding || activeId.empty() || native.count(activeId) == 0) return;
    if (!decided.insert(activeId).second) return;
    link.Send({QStringLiteral("show"), IdText(activeId)});
  }

  Table::Entry* Find(WindowHandle h) {
    const auto id = table.Resolve(h);
    return id ? table.FindLive(*id) : nullptr;
  }

  // After a wait: what came meanwhile is told now.
  void Waited() {
    if (notifyQueued) QTimer::singleShot(0, &link, [this] { Notify(); });
  }

  // KWin's coordinates to the interface's, whose (0,0) is the primary output's top-left corner.
  Rect ToScreen(const Rect& r) const { return Moved(r, -primary.left, -primary.top); }

  KWinWindowSystem& layer;
  WindowSystem* x11;
  KWinScriptLink link;
  BusScreenSaver screenSaver;
  Table table{0};
  std::unordered_map<std::string, NativeWindowId> native;
  // Windows known from before the script (re)started that it has not reported again yet.
  std::unordered_set<std::string> unconfirmed;
  std::string activeId;  // KWin's id of its active window, reported or not
  bool activeIsOwn = false;  // it is one of this process's windows
  std::string lastOtherActive;  // the last active window not this process's own
  std::string ownSteppingAside;  // this process's window that was active when KWin named none
  std::optional<std::uint32_t> ownPid = static_cast<std::uint32_t>(::getpid());
  NativeWindowId nextNative = 1;
  Rect primary;
  // Until KWin reports it, the pointer is taken to be on no screen: a position kept from an
  // earlier following would be stale.
  std::optional<Point> cursor;
  bool followingCursor = false;
  bool holding = false;
  int holdMs = kHoldMs;
  // KWin's ids of the windows the controller has looked at as the foreground window.
  std::unordered_set<std::string> decided;
  std::function<void()> onChange;
  bool notifyQueued = false;
  std::uint64_t reports = 0;
};

KWinWindowSystem::KWinWindowSystem(const std::string& scriptPath, NoticeSink warn, WindowSystem* x11)
    : state_(std::make_unique<State>(*this, scriptPath, std::move(warn), x11)) {}

KWinWindowSystem::~KWinWindowSystem() = default;

WindowHandle KWinWindowSystem::GetForegroundWindow() { return state_->table.ActiveHandle(); }

Rect KWinWindowSystem::GetWindowRect(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? state_->ToScreen(e->outer) : Rect();
}

const WindowFacts* KWinWindowSystem::LiveFacts(WindowHandle w) {
  const auto* e = state_->Find(w);
  return e ? &e->facts : nullptr;
}

bool KWinWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height) {
  // The rectangle is KWin's answer when it comes: KWin sets an X11 window's frame at once, a
  // Wayland window's once the client has taken the new size.
  const auto* e = state_->Find(w);
  if (!e) return false;
  const std::int64_t left = std::int64_t{x} + state_->primary.left;
  const std::int64_t top = std::int64_t{y} + state_->primary.top;
  state_->link.Send({QStringLiteral("move"), IdText(e->extra.kwinId), QString::number(left), QString::number(top),
                     QString::number(width), QString::number(height)});
  return true;
}

void KWinWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  const auto* e = state_->Find(w);
  if (!e) return;
  const std::string id = e->extra.kwinId;
  if (command == ShowCommand::Hide) {
    state_->link.Send({QStringLiteral("minimize"), IdText(id)});
    return;
  }
  if (!e->facts.minimised && !e->facts.Maximised()) return;
  state_->link.Send({QStringLiteral("restore"), IdText(id)});
  // The program's events (the script's reports among them) are handled meanwhile. Between two
  // looks the thread sleeps until an event comes or the slice is over (the timer wakes it):
  // processing with a time limit returns at once when nothing is pending, and would spin.
  WaitUntil(
      [&] {
        const auto* now = state_->Find(w);
        return now == nullptr || (!now->facts.minimised && !now->facts.Maximised());
      },
      kRestoreWait,
      [](std::chrono::milliseconds upTo) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(upTo);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
      });
  state_->Waited();
}

WindowHandle KWinWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  // The first window KWin reported of those that match: the layer numbers them upwards.
  return state_->table.FirstMatching(className, title);
}

void KWinWindowSystem::SetForegroundWindow(WindowHandle w) {
  const auto* e = state_->Find(w);
  if (e) state_->link.Send({QStringLiteral("activate"), IdText(e->extra.kwinId)});
}

std::optional<Point> KWinWindowSystem::GetCursorPos() {
  if (!state_->cursor) return std::nullopt;
  const Point& p = *state_->cursor;
  return Point{p.x - state_->primary.left, p.y - state_->primary.top};
}

void KWinWindowSystem::HoldNewWindows(bool wanted) {
  if (wanted == state_->holding) return;
  state_->holding = wanted;
  state_->link.Send(State::HoldRequest(wanted, state_->holdMs));
}

void KWinWindowSystem::SetHoldBound(int milliseconds) { state_->holdMs = milliseconds; }

void KWinWindowSystem::FollowCursor(bool needed) {
  if (needed == state_->followingCursor) return;
  state_->followingCursor = needed;
  state_->cursor.reset();
  state_->link.Send(State::CursorRequest(needed));
}

Rect KWinWindowSystem::GetScreenRect() { return Rect{0, 0, state_->primary.Width(), state_->primary.Height()}; }

bool KWinWindowSystem::IsScreenSaverRunning() { return state_->screenSaver.Active(); }

bool KWinWindowSystem::NameTaken() const { return state_->link.NameTaken(); }

bool KWinWindowSystem::Ready() const { return state_->link.Running() && state_->primary.Width() > 0; }

Rect KWinWindowSystem::PrimaryOutput() const { return state_->primary; }

namespace {

// KWin 5.27 gives an X11 window's class in lower case, KWin 6 as the window states it.
bool SameClass(const Text& a, const Text& b) {
  const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char32_t x, char32_t y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

WindowHandle KWinWindowSystem::HandleOfX11Window(std::uint32_t xid) {
  if (xid == 0) return 0;
  for (const auto& [id, e] : state_->table.Entries()) {
    if (e.Alive() && e.extra.x11Id == xid) return state_->table.HandleOf(id);
  }
  // KWin 6 gives no X id: the window is told by what X11 says of it.
  const WindowHandle x11 = state_->x11 ? state_->x11->HandleOfX11Window(xid) : 0;
  if (x11 == 0) return 0;
  WindowSystem& own = *state_->x11;
  const X11WindowFacts facts{own.GetWindowProcessId(x11), own.GetClassName(x11), own.GetWindowText(x11),
                             own.GetWindowRect(x11)};
  if (!facts.pid) return 0;
  NativeWindowId found = 0;
  bool sized = false;
  for (const auto& [id, e] : state_->table.Entries()) {
    if (!e.Alive() || e.extra.x11Id != 0 || e.facts.processId != facts.pid || !SameClass(e.facts.className, facts.className) ||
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

void KWinWindowSystem::SetChangeHandler(std::function<void()> handler) { state_->onChange = std::move(handler); }

void KWinWindowSystem::Stop() { state_->link.Stop(); }

std::uint64_t KWinWindowSystem::ReportsTaken() const { return state_->reports; }

}  // namespace tarvik
