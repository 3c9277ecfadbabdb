#include "platform/kwin/kwin_window_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <unordered_map>

#include "platform/kwin/kwin_script_link.h"
#include "platform/session_bus/session_bus.h"

namespace tarvik {
namespace {

// How long ShowWindow(Normal) waits for KWin to report a restored window.
constexpr int kRestoreWaitMs = 500;

struct Known {
  WindowHandle handle = 0;
  KWinWindowReport report;
};

QString IdText(const std::string& id) { return QString::fromStdString(id); }

}  // namespace

class KWinWindowSystem::State {
 public:
  State(const std::string& scriptPath, std::function<void(const std::string&)> warn)
      : link(QString::fromStdString(scriptPath), Events(std::move(warn))) {
    link.Start();
  }

  KWinScriptEvents Events(std::function<void(const std::string&)> warn) {
    KWinScriptEvents e;
    e.started = [this] { Forget(); };
    e.lost = [this] { Forget(); };
    e.window = [this](const KWinWindowReport& r) {
      Known& k = byId[r.id];
      if (k.handle == 0) {
        k.handle = nextHandle++;
        byHandle[k.handle] = r.id;
      }
      k.report = r;
      Changed();
    };
    e.removed = [this](const std::string& id) {
      const auto it = byId.find(id);
      if (it == byId.end()) return;
      byHandle.erase(it->second.handle);
      byId.erase(it);
      if (active == id) active.clear();
      Changed();
    };
    e.activated = [this](const std::string& id) {
      active = id;
      Changed();
    };
    e.primaryOutput = [this](const Rect& r) { primary = r; };
    e.cursor = [this](const Point& p) { cursor = p; };
    e.warn = std::move(warn);
    return e;
  }

  // What the script reported is gone with it; handles already given stay spent.
  void Forget() {
    byId.clear();
    byHandle.clear();
    active.clear();
    Changed();
  }

  void Changed() {
    ++reports;
    if (!onChange || notifyQueued) return;
    notifyQueued = true;
    QTimer::singleShot(0, &link, [this] { Notify(); });
  }

  void Notify() {
    if (waiting > 0) return;  // told once the wait is over
    notifyQueued = false;
    if (onChange) onChange();
  }

  Known* Find(WindowHandle h) {
    const auto it = byHandle.find(h);
    if (it == byHandle.end()) return nullptr;
    const auto k = byId.find(it->second);
    return k == byId.end() ? nullptr : &k->second;
  }

  // Handles the program's events (the script's reports among them) until `done` or the bound.
  template <class Done>
  void WaitFor(Done done) {
    ++waiting;
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kRestoreWaitMs) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    --waiting;
    if (notifyQueued) QTimer::singleShot(0, &link, [this] { Notify(); });
  }

  KWinScriptLink link;
  BusScreenSaver screenSaver;
  std::unordered_map<std::string, Known> byId;
  std::unordered_map<WindowHandle, std::string> byHandle;
  // Handles count up and are never given twice, across script restarts too.
  WindowHandle nextHandle = 1;
  std::string active;
  Rect primary;
  Point cursor;
  std::function<void()> onChange;
  bool notifyQueued = false;
  int waiting = 0;
  std::uint64_t reports = 0;
};

KWinWindowSystem::KWinWindowSystem(const std::string& scriptPath, std::function<void(const std::string&)> warn)
    : state_(std::make_unique<State>(scriptPath, std::move(warn))) {}

KWinWindowSystem::~KWinWindowSystem() = default;

WindowHandle KWinWindowSystem::GetForegroundWindow() {
  const auto it = state_->byId.find(state_->active);
  return it == state_->byId.end() ? 0 : it->second.handle;
}

bool KWinWindowSystem::IsWindow(WindowHandle w) { return state_->Find(w) != nullptr; }

bool KWinWindowSystem::IsIconic(WindowHandle w) {
  const Known* k = state_->Find(w);
  return k && k->report.minimized;
}

bool KWinWindowSystem::IsZoomed(WindowHandle w) {
  const Known* k = state_->Find(w);
  return k && k->report.maximized;
}

// Every window KWin manages is shown or minimised; a minimised window counts as visible, as on X11.
bool KWinWindowSystem::IsWindowVisible(WindowHandle w) { return state_->Find(w) != nullptr; }

Text KWinWindowSystem::GetClassName(WindowHandle w) {
  const Known* k = state_->Find(w);
  if (!k) return Text();
  return k->report.resourceName + U"." + k->report.resourceClass;
}

Text KWinWindowSystem::GetWindowText(WindowHandle w) {
  const Known* k = state_->Find(w);
  return k ? k->report.caption : Text();
}

Rect KWinWindowSystem::GetWindowRect(WindowHandle w) {
  const Known* k = state_->Find(w);
  return k ? k->report.frame : Rect();
}

std::optional<std::uint32_t> KWinWindowSystem::GetWindowProcessId(WindowHandle w) {
  const Known* k = state_->Find(w);
  return k ? k->report.pid : std::nullopt;
}

void KWinWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height) {
  // The rectangle is KWin's answer when it comes: KWin sets an X11 window's frame at once, a
  // Wayland window's once the client has taken the new size.
  const Known* k = state_->Find(w);
  if (!k) return;
  state_->link.Send({QStringLiteral("move"), IdText(k->report.id), QString::number(x), QString::number(y),
                     QString::number(width), QString::number(height)});
}

void KWinWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  Known* k = state_->Find(w);
  if (!k) return;
  const std::string id = k->report.id;
  if (command == ShowCommand::Hide) {
    state_->link.Send({QStringLiteral("minimize"), IdText(id)});
    return;
  }
  if (!k->report.minimized && !k->report.maximized) return;
  state_->link.Send({QStringLiteral("restore"), IdText(id)});
  state_->WaitFor([&] {
    const auto it = state_->byId.find(id);
    return it == state_->byId.end() || (!it->second.report.minimized && !it->second.report.maximized);
  });
}

WindowHandle KWinWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  WindowHandle found = 0;
  for (const auto& [id, k] : state_->byId) {
    if (className && k.report.resourceName + U"." + k.report.resourceClass != *className) continue;
    if (title && k.report.caption != *title) continue;
    // The oldest window of those that match, as a stable answer.
    if (found == 0 || k.handle < found) found = k.handle;
  }
  return found;
}

void KWinWindowSystem::SetForegroundWindow(WindowHandle w) {
  const Known* k = state_->Find(w);
  if (k) state_->link.Send({QStringLiteral("activate"), IdText(k->report.id)});
}

void KWinWindowSystem::SetWindowText(WindowHandle, const Text&) {}

Point KWinWindowSystem::GetCursorPos() { return state_->cursor; }

bool KWinWindowSystem::IsScreenSaverRunning() { return state_->screenSaver.Active(); }

bool KWinWindowSystem::Ready() const { return state_->link.Running(); }

Rect KWinWindowSystem::PrimaryOutput() const { return state_->primary; }

WindowHandle KWinWindowSystem::HandleOfX11Window(std::uint32_t xid) {
  if (xid == 0) return 0;
  for (const auto& [id, k] : state_->byId) {
    if (k.report.x11Id == xid) return k.handle;
  }
  return 0;
}

void KWinWindowSystem::SetChangeHandler(std::function<void()> handler) { state_->onChange = std::move(handler); }

std::uint64_t KWinWindowSystem::ReportsTaken() const { return state_->reports; }

}  // namespace tarvik
