#include "platform/gnome/gnome_window_system.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>

#include "core/int32.h"
#include "platform/gnome/internal/extension_files.h"
#include "resources/texts.h"

namespace tarvik {

namespace {

// Enough for any session; past it, the entries of closed windows are let go.
constexpr std::size_t kTableLimit = 4096;
// The program's own windows not yet reported by the extension, kept by their fallback handle.
constexpr std::size_t kOwnUnreportedLimit = 64;
// How long ShowWindow(Normal) handles the program's events while the extension restores a
// window (the extension answers within half a second itself; a Shell under load takes longer).
constexpr std::chrono::milliseconds kRestoreWait{2000};
// GNOME Shell disables the extension while the screen is locked and enables it again at the
// unlock: the absence is told only when the extension is not back this long after the unlock.
constexpr int kBackAfterUnlockMs = 3000;

}  // namespace

GnomeWindowSystem::GnomeWindowSystem(WindowSystem& fallback, NoticeSink warn, const std::string& busAddress)
    : fallback_(fallback), warn_(std::move(warn)), table_(0, kTableLimit, kFirstHandle) {
  // While the extension is there, its reports tell of the changes instead.
  fallback_.SetChangeHandler([this] {
    if (!link_->Synced() && changed_) changed_();
  });
  ShellLinkEvents events;
  events.synced = [this](std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary) {
    Synced(std::move(windows), focus, primary);
  };
  events.lost = [this] { Lost(); };
  events.impostor = [this](const std::string& holder) {
    warn_({NoticeTopic::GnomeExtension, texts::kGnomeImpostorBefore + holder + texts::kGnomeImpostorAfter});
    SayAbsent();
  };
  events.unanswered = [this] { SayAbsent(); };
  events.refused = [this](const std::string& why) {
    if (absenceTold_) return;
    absenceTold_ = true;
    warn_({NoticeTopic::GnomeExtension, texts::kGnomeExtensionRefusedBefore + why + texts::kGnomeExtensionRefusedAfter});
  };
  events.unlocked = [this] {
    if (!quietWhileLocked_) return;
    QTimer::singleShot(kBackAfterUnlockMs, link_.get(), [this] {
      if (!quietWhileLocked_ || link_->Synced()) return;
      quietWhileLocked_ = false;
      SayGone();
    });
  };
  events.created = [this](const ShellWindow& w) {
    Created(w);
    Changed();
  };
  events.closed = [this](ShellWindowId id) {
    Closed(id);
    Changed();
  };
  events.focus = [this](ShellWindowId id) {
    const auto it = native_.find(id);
    table_.SetActive(it == native_.end() ? 0 : it->second);
    Changed();
  };
  events.title = [this](ShellWindowId id, const Text& title) {
    if (Table::Entry* e = FindShell(id)) e->facts.title = title;
    Changed();
  };
  events.className = [this](ShellWindowId id, const Text& className) {
    if (Table::Entry* e = FindShell(id)) e->facts.className = className;
    Changed();
  };
  events.geometry = [this](ShellWindowId id, const Rect& frame) {
    if (Table::Entry* e = FindShell(id)) table_.SetOuter(*e, frame);
    Changed();
  };
  events.state = [this](ShellWindowId id, bool minimized, bool maximized) {
    if (Table::Entry* e = FindShell(id)) {
      e->facts.minimised = minimized;
      e->facts.maximisedVert = e->facts.maximisedHorz = maximized;
    }
    Changed();
  };
  events.primary = [this](const Rect& primary) {
    primary_ = primary;
    Changed();
  };
  link_ = std::make_unique<ShellLink>(std::move(events), busAddress);
}

GnomeWindowSystem::~GnomeWindowSystem() {
  *alive_ = false;
  fallback_.SetChangeHandler({});
}

void GnomeWindowSystem::Start() {
  starting_ = true;
  const ShellLink::StartResult result = link_->Start();
  starting_ = false;
  switch (result) {
    case ShellLink::StartResult::NoBus:
      warn_({NoticeTopic::GnomeExtension, texts::kGnomeNoBus});
      return;
    case ShellLink::StartResult::NameTaken:
      warn_({NoticeTopic::BusName, texts::kGnomeNameTakenBefore +
                                       (link_->NameHolder().empty() ? std::string("?") : link_->NameHolder()) +
                                       texts::kGnomeNameTakenAfter});
      return;
    case ShellLink::StartResult::Ok:
      break;
  }
  if (!link_->Synced() && !link_->Syncing()) SayAbsent();
}

void GnomeWindowSystem::SayAbsent() {
  if (absenceTold_) return;
  absenceTold_ = true;
  // What the Shell says of it, and what lies in its directories: an extension installed after
  // the Shell started is not known to it until the next login, which the message says.
  const std::string uuid = link_->ExtensionUuid();
  const ExtensionAdvice advice = AdviseOnExtension(link_->ExtensionReport(), ExtensionFilesPresent(uuid), uuid);
  enableOffered_ = advice.enableOffered;
  warn_({NoticeTopic::GnomeExtension, advice.line});
}

bool GnomeWindowSystem::EnableExtension() {
  enableOffered_ = false;
  return link_->EnableExtension();
}

bool GnomeWindowSystem::ExtensionActive() const { return link_->Synced(); }

std::uint64_t GnomeWindowSystem::EventsHandled() const { return link_->MessagesHandled(); }

std::optional<Rect> GnomeWindowSystem::PrimaryMonitor() const {
  if (!link_->Synced()) return std::nullopt;
  return primary_;
}

void GnomeWindowSystem::Synced(std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary) {
  if (link_->ShellOwner() == heldShell_ && !heldShell_.isEmpty()) {
    // The same GNOME Shell process (the extension disabled and enabled again, or reloaded):
    // its windows keep their ids, and so their handles; those not there any more have closed.
    std::unordered_set<ShellWindowId> present;
    for (const ShellWindow& w : windows) present.insert(w.id);
    std::vector<ShellWindowId> closed;
    for (const auto& [shellId, native] : native_) {
      if (present.count(shellId) == 0) closed.push_back(shellId);
    }
    for (const ShellWindowId id : closed) Closed(id);
  } else {
    // Whatever was known belongs to a Shell that has gone: its handles end.
    Forget();
  }
  heldShell_ = link_->ShellOwner();
  quietWhileLocked_ = false;
  // An extension (re)started holds nothing until told; the windows it reports now are shown.
  if (holding_) link_->HoldNewWindows(true, holdMs_);
  for (const ShellWindow& w : windows) decided_.insert(w.id);
  for (const ShellWindow& w : windows) Created(w);
  const auto it = native_.find(focus);
  table_.SetActive(it == native_.end() ? 0 : it->second);
  primary_ = primary;
  if (absenceTold_) {
    absenceTold_ = false;
    // Enabled after a start without it (the user followed the advice), or back after it went.
    warn_({NoticeTopic::GnomeExtension, wasSynced_ ? texts::kGnomeExtensionBack : texts::kGnomeExtensionEnabled, true});
  }
  wasSynced_ = true;
  Changed();
}

void GnomeWindowSystem::Lost() {
  // While the same Shell runs, its windows are kept as they were last reported, so that the
  // rules still know them (their handles, and the register's rows) when the extension is back.
  if (!ShellStillThere()) {
    Forget();
    heldShell_.clear();
  }
  table_.SetActive(0);
  if (heldShell_.isEmpty()) {
    SayGone();
  } else {
    // The same Shell: gone for the lock screen is not worth a word.
    link_->AskScreenLocked([this, alive = alive_](bool locked) {
      if (!*alive || link_->Synced()) return;
      if (locked) {
        quietWhileLocked_ = true;
      } else {
        SayGone();
      }
    });
  }
  Changed();
}

void GnomeWindowSystem::SayGone() {
  if (absenceTold_) return;
  absenceTold_ = true;
  warn_({NoticeTopic::GnomeExtension, texts::kGnomeExtensionGone});
}

bool GnomeWindowSystem::ShellStillThere() const {
  if (heldShell_.isEmpty()) return false;
  const QDBusConnectionInterface* daemon = link_->Bus().interface();
  if (daemon == nullptr) return false;
  const QDBusReply<QString> owner = daemon->serviceOwner(QStringLiteral("org.gnome.Shell"));
  return owner.isValid() && owner.value() == heldShell_;
}

void GnomeWindowSystem::Forget() {
  for (const auto& [shellId, native] : native_) table_.Removed(native);
  native_.clear();
  decided_.clear();
  table_.SetManaged({});
  table_.SetActive(0);
  table_.Evict();
  primary_.reset();
}

void GnomeWindowSystem::Created(const ShellWindow& window) {
  // Id 0 is kept out of the map, so that a focus report of 0 finds no window.
  if (window.id == 0) return;
  // A window reported twice, say in the full list and again by a signal queued behind it, finds
  // its old table id here. Its facts are renewed, its handle stays, and nextNative_ moves on for
  // new windows alone.
  auto [it, fresh] = native_.try_emplace(window.id, nextNative_);
  Table::Entry* e = nullptr;
  if (fresh) {
    ++nextNative_;
    e = &table_.Added(it->second);
    std::vector<NativeWindowId> managed = table_.Managed();
    managed.push_back(it->second);
    table_.SetManaged(std::move(managed));
  } else {
    e = &table_.Use(it->second);
  }
  e->extra = Extra{window.id, window.xid};
  // Carries out the activation that SetForegroundWindow left waiting. The test for 0 matters:
  // windows without an X id report 0, which is also the value for "nothing waiting".
  if (window.xid != 0 && window.xid == activateWhenReported_) {
    activateWhenReported_ = 0;
    link_->Activate(window.id);
  }
  e->facts.shown = true;
  e->facts.title = window.title;
  e->facts.className = window.className;
  e->facts.processId = window.pid;
  e->facts.minimised = window.minimized;
  e->facts.maximisedVert = e->facts.maximisedHorz = window.maximized;
  table_.SetOuter(*e, window.frame);
}

void GnomeWindowSystem::Closed(ShellWindowId id) {
  const auto it = native_.find(id);
  if (it == native_.end()) return;
  const NativeWindowId native = it->second;
  native_.erase(it);
  decided_.erase(id);
  table_.Removed(native);
  std::vector<NativeWindowId> managed = table_.Managed();
  managed.erase(std::remove(managed.begin(), managed.end(), native), managed.end());
  table_.SetManaged(std::move(managed));
  if (table_.Active() == native) table_.SetActive(0);
  // The entries of closed windows are let go once there are many.
  table_.Evict();
}

void GnomeWindowSystem::Changed() {
  if (!changed_ || starting_) return;
  changed_();
  // The controller has looked at the foreground window now (and asked for its frame, if it
  // places it): a window held for that is let go.
  if (!holding_ || !link_->Synced()) return;
  const NativeWindowId active = table_.Active();
  const Table::Entry* e = active != 0 ? table_.FindLive(active) : nullptr;
  if (e == nullptr || !decided_.insert(e->extra.shellId).second) return;
  link_->ShowHeld(e->extra.shellId);
}

void GnomeWindowSystem::HoldNewWindows(bool wanted) {
  if (wanted == holding_) return;
  holding_ = wanted;
  link_->HoldNewWindows(wanted, holdMs_);
}

GnomeWindowSystem::Table::Entry* GnomeWindowSystem::Find(WindowHandle h) {
  // While the extension is away from a Shell that still runs, its windows are as last reported.
  if (!link_->Synced() && heldShell_.isEmpty()) return nullptr;
  const std::optional<NativeWindowId> id = table_.Resolve(h);
  return id ? table_.FindLive(*id) : nullptr;
}

GnomeWindowSystem::Table::Entry* GnomeWindowSystem::FindShell(ShellWindowId id) {
  const auto it = native_.find(id);
  return it == native_.end() ? nullptr : table_.FindLive(it->second);
}

// 0x7fffffff is the fallback's, 0x80000000 the table's. The null handle 0 goes to the fallback as
// well.
bool GnomeWindowSystem::ForFallback(WindowHandle h) const { return h < kFirstHandle; }

WindowHandle GnomeWindowSystem::HandleOfX11Window(std::uint32_t xid) {
  if (link_->Synced() && xid != 0) {
    for (const NativeWindowId id : table_.Managed()) {
      const Table::Entry* e = table_.Find(id);
      if (e != nullptr && e->extra.xid == xid) return table_.HandleOf(id);
    }
  }
  // Not (yet) shown through the extension: the fallback knows every X11 window.
  const WindowHandle h = fallback_.HandleOfX11Window(xid);
  if (link_->Synced() && h != 0) {
    // The program has few windows of its own; anything beyond that is let go.
    if (ownUnreported_.size() >= kOwnUnreportedLimit) ownUnreported_.clear();
    ownUnreported_[h] = xid;
  }
  return h;
}

// While the extension is there, 0 is a full answer: the fallback is not asked for a second
// opinion.
WindowHandle GnomeWindowSystem::GetForegroundWindow() {
  if (!link_->Synced()) return fallback_.GetForegroundWindow();
  const NativeWindowId active = table_.Active();
  return active != 0 && table_.FindLive(active) ? table_.HandleOf(active) : 0;
}

bool GnomeWindowSystem::IsWindow(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsWindow(w);
  return Find(w) != nullptr;
}

bool GnomeWindowSystem::IsIconic(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsIconic(w);
  const Table::Entry* e = Find(w);
  return e != nullptr && e->facts.minimised;
}

bool GnomeWindowSystem::IsZoomed(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsZoomed(w);
  const Table::Entry* e = Find(w);
  return e != nullptr && e->facts.Zoomed();
}

// The extension reports the windows the Shell manages, minimised ones included.
bool GnomeWindowSystem::IsWindowVisible(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsWindowVisible(w);
  const Table::Entry* e = Find(w);
  return e != nullptr && e->facts.shown;
}

Text GnomeWindowSystem::GetClassName(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetClassName(w);
  const Table::Entry* e = Find(w);
  if (e == nullptr) return Text{};
  // GNOME Shell 51 gives an Xwayland window's class without its instance: the X11 layer reads
  // both from the window itself.
  if (e->extra.xid != 0 && e->facts.className.find(U'.') == Text::npos) {
    const WindowHandle x11 = fallback_.HandleOfX11Window(e->extra.xid);
    if (x11 != 0) {
      Text both = fallback_.GetClassName(x11);
      if (!both.empty()) return both;
    }
  }
  return e->facts.className;
}

Text GnomeWindowSystem::GetWindowText(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowText(w);
  const Table::Entry* e = Find(w);
  return e != nullptr ? e->facts.title : Text{};
}

Rect GnomeWindowSystem::GetWindowRect(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowRect(w);
  const Table::Entry* e = Find(w);
  return e != nullptr ? ToScreen(e->outer) : Rect{};
}

Rect GnomeWindowSystem::ToScreen(const Rect& r) const {
  const std::int64_t dx = primary_ ? primary_->left : 0, dy = primary_ ? primary_->top : 0;
  return Rect{ClampToInt32(r.left - dx), ClampToInt32(r.top - dy), ClampToInt32(r.right - dx), ClampToInt32(r.bottom - dy)};
}

Rect GnomeWindowSystem::GetScreenRect() {
  if (!link_->Synced() || !primary_) return fallback_.GetScreenRect();
  return ToScreen(*primary_);
}

std::optional<std::uint32_t> GnomeWindowSystem::GetWindowProcessId(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowProcessId(w);
  const Table::Entry* e = Find(w);
  return e != nullptr ? e->facts.processId : std::nullopt;
}

bool GnomeWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height) {
  if (ForFallback(w)) return fallback_.SetWindowPos(w, x, y, width, height);
  const Table::Entry* e = Find(w);
  if (e == nullptr) return false;
  const Rect origin = primary_.value_or(Rect{});
  link_->MoveResizeFrame(e->extra.shellId, ClampToInt32(std::int64_t{x} + origin.left), ClampToInt32(std::int64_t{y} + origin.top),
                         std::max(width, 0), std::max(height, 0));
  return true;
}

void GnomeWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  if (ForFallback(w)) return fallback_.ShowWindow(w, command);
  const Table::Entry* e = Find(w);
  if (e == nullptr) return;
  if (command == ShowCommand::Hide) {
    // Only the program's own windows are hidden, and they are X11 windows.
    if (e->extra.xid != 0) fallback_.ShowWindow(fallback_.HandleOfX11Window(e->extra.xid), command);
    return;
  }
  if (!link_->Synced()) return;
  const ShellWindowId id = e->extra.shellId;
  // The program's events are handled meanwhile (its windows are drawn and answer the Shell's
  // pings), the user's input waits: a Shell that is slow to answer freezes nothing. An answer
  // that comes after the wait is taken all the same.
  const auto answered = std::make_shared<bool>(false);
  link_->Restore(id, [this, id, answered, alive = alive_](std::optional<Rect> restored) {
    *answered = true;
    if (!*alive) return;
    // The answer may come after the window closed or the extension went: look again.
    Table::Entry* again = link_->Synced() ? FindShell(id) : nullptr;
    if (!restored || again == nullptr) return;
    table_.SetOuter(*again, *restored);
    again->facts.minimised = false;
    again->facts.maximisedVert = again->facts.maximisedHorz = false;
  });
  // Between two looks the thread sleeps until an event comes or the slice is over (the timer
  // wakes it): processing with a time limit returns at once when nothing is pending, and would spin.
  WaitUntil([&, alive = alive_] { return *answered || !*alive; }, kRestoreWait, [](std::chrono::milliseconds upTo) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(upTo);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  });
}


// An absent class name or title matches any window; a given one must be equal in full. The first
// match is returned, and 0 when there is none.
WindowHandle GnomeWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  if (!link_->Synced()) return fallback_.FindWindow(className, title);
  for (const NativeWindowId id : table_.Managed()) {
    const Table::Entry* e = table_.FindLive(id);
    if (e == nullptr) continue;
    if (className && e->facts.className != *className) continue;
    if (title && e->facts.title != *title) continue;
    return table_.HandleOf(id);
  }
  return 0;
}

void GnomeWindowSystem::SetForegroundWindow(WindowHandle w) {
  activateWhenReported_ = 0;
  if (ForFallback(w)) {
    // One of the program's own windows that the Shell has not reported yet: activated through
    // the extension when it is, or at once when it already has been meanwhile.
    const auto own = ownUnreported_.find(w);
    if (link_->Synced() && own != ownUnreported_.end()) {
      const WindowHandle reported = HandleOfX11Window(own->second);
      if (reported >= kFirstHandle) return SetForegroundWindow(reported);
      activateWhenReported_ = own->second;
    }
    return fallback_.SetForegroundWindow(w);
  }
  if (const Table::Entry* e = Find(w)) link_->Activate(e->extra.shellId);
}

// No program may change the title of a Wayland window; an X11 window's title is its own
// property on XWayland, which the fallback writes.
void GnomeWindowSystem::SetWindowText(WindowHandle w, const Text& title) {
  if (ForFallback(w)) return fallback_.SetWindowText(w, title);
  const Table::Entry* e = Find(w);
  if (e != nullptr && e->extra.xid != 0) fallback_.SetWindowText(fallback_.HandleOfX11Window(e->extra.xid), title);
}

std::unique_ptr<WindowSystem::SavedTitle> GnomeWindowSystem::SaveTitle(WindowHandle w) {
  if (ForFallback(w)) return fallback_.SaveTitle(w);
  const Table::Entry* e = Find(w);
  if (e == nullptr || e->extra.xid == 0) return nullptr;
  return fallback_.SaveTitle(fallback_.HandleOfX11Window(e->extra.xid));
}

void GnomeWindowSystem::RestoreTitle(WindowHandle w, const SavedTitle& saved) {
  if (ForFallback(w)) return fallback_.RestoreTitle(w, saved);
  const Table::Entry* e = Find(w);
  if (e != nullptr && e->extra.xid != 0) fallback_.RestoreTitle(fallback_.HandleOfX11Window(e->extra.xid), saved);
}

std::optional<Point> GnomeWindowSystem::GetCursorPos() {
  if (!link_->Synced()) return fallback_.GetCursorPos();
  if (const std::optional<Point> p = link_->Pointer()) {
    const Rect at = ToScreen(Rect{p->x, p->y, p->x, p->y});
    return Point{at.left, at.top};
  }
  return fallback_.GetCursorPos();
}

bool GnomeWindowSystem::IsScreenSaverRunning() { return fallback_.IsScreenSaverRunning(); }

}  // namespace tarvik
