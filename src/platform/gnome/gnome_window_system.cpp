#include "platform/gnome/gnome_window_system.h"

#include <algorithm>
#include <climits>

#include "resources/texts.h"

namespace tarvik {

namespace {

std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

GnomeWindowSystem::GnomeWindowSystem(WindowSystem& fallback,
                                     std::function<WindowHandle(std::uint32_t xid)> fallbackHandleOf,
                                     std::function<void(const std::string&)> warn, const std::string& busAddress)
    : fallback_(fallback), fallbackHandleOf_(std::move(fallbackHandleOf)), warn_(std::move(warn)) {
  ShellLinkEvents events;
  events.synced = [this](std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary) {
    Synced(std::move(windows), focus, primary);
  };
  events.lost = [this] { Lost(); };
  events.created = [this](const ShellWindow& w) {
    Created(w);
    Changed();
  };
  events.closed = [this](ShellWindowId id) {
    Closed(id);
    Changed();
  };
  events.focus = [this](ShellWindowId id) {
    focus_ = id;
    Changed();
  };
  events.title = [this](ShellWindowId id, const Text& title) {
    if (auto it = windows_.find(id); it != windows_.end()) it->second.window.title = title;
    Changed();
  };
  events.className = [this](ShellWindowId id, const Text& className) {
    if (auto it = windows_.find(id); it != windows_.end()) it->second.window.className = className;
    Changed();
  };
  events.geometry = [this](ShellWindowId id, const Rect& frame) {
    if (auto it = windows_.find(id); it != windows_.end()) it->second.window.frame = frame;
    Changed();
  };
  events.state = [this](ShellWindowId id, bool minimized, bool maximized) {
    if (auto it = windows_.find(id); it != windows_.end()) {
      it->second.window.minimized = minimized;
      it->second.window.maximized = maximized;
    }
    Changed();
  };
  events.primary = [this](const Rect& primary) {
    primary_ = primary;
    Changed();
  };
  link_ = std::make_unique<ShellLink>(std::move(events), busAddress);
}

GnomeWindowSystem::~GnomeWindowSystem() = default;

void GnomeWindowSystem::Start() {
  switch (link_->Start()) {
    case ShellLink::StartResult::NoBus:
      warn_(texts::kGnomeNoBus);
      return;
    case ShellLink::StartResult::NameTaken:
      warn_(texts::kGnomeNameTaken);
      return;
    case ShellLink::StartResult::Ok:
      break;
  }
  if (!link_->Synced()) SayAbsent();
}

void GnomeWindowSystem::SayAbsent() {
  if (absenceTold_) return;
  absenceTold_ = true;
  warn_(link_->ExtensionInstalled() == ShellLink::Installed::No ? texts::kGnomeExtensionNotInstalled
                                                                : texts::kGnomeExtensionNotEnabled);
}

bool GnomeWindowSystem::ExtensionActive() const { return link_->Synced(); }

std::uint64_t GnomeWindowSystem::EventsHandled() const { return link_->MessagesHandled(); }

std::optional<Rect> GnomeWindowSystem::PrimaryMonitor() const {
  if (!link_->Synced()) return std::nullopt;
  return primary_;
}

void GnomeWindowSystem::Synced(std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary) {
  // Whatever was known belongs to an extension that has gone: its handles end.
  Forget();
  for (const ShellWindow& w : windows) Created(w);
  focus_ = focus;
  primary_ = primary;
  if (absenceTold_) {
    absenceTold_ = false;
    warn_(texts::kGnomeExtensionBack);
  }
  Changed();
}

void GnomeWindowSystem::Lost() {
  Forget();
  if (!absenceTold_) {
    absenceTold_ = true;
    warn_(texts::kGnomeExtensionGone);
  }
  Changed();
}

void GnomeWindowSystem::Forget() {
  windows_.clear();
  byHandle_.clear();
  focus_ = 0;
  primary_.reset();
}

void GnomeWindowSystem::Created(const ShellWindow& window) {
  if (window.id == 0) return;
  auto [it, fresh] = windows_.try_emplace(window.id);
  if (fresh) {
    // The handle range is large enough for any session; should it ever run out, no window
    // gets a handle that named another before.
    if (next_ == 0) {
      windows_.erase(it);
      return;
    }
    it->second.handle = next_++;
    byHandle_[it->second.handle] = window.id;
  }
  it->second.window = window;
}

void GnomeWindowSystem::Closed(ShellWindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  byHandle_.erase(it->second.handle);
  windows_.erase(it);
  if (focus_ == id) focus_ = 0;
}

void GnomeWindowSystem::Changed() {
  if (changed_) changed_();
}

GnomeWindowSystem::Tracked* GnomeWindowSystem::Find(WindowHandle h) {
  if (!link_->Synced()) return nullptr;
  auto it = byHandle_.find(h);
  if (it == byHandle_.end()) return nullptr;
  auto w = windows_.find(it->second);
  return w == windows_.end() ? nullptr : &w->second;
}

bool GnomeWindowSystem::ForFallback(WindowHandle h) const { return h < kFirstHandle; }

WindowHandle GnomeWindowSystem::HandleOf(std::uint32_t xid) {
  if (link_->Synced() && xid != 0) {
    for (const auto& [id, t] : windows_) {
      if (t.window.xid == xid) return t.handle;
    }
  }
  // Not (yet) shown through the extension: the fallback knows every X11 window.
  return fallbackHandleOf_(xid);
}

WindowHandle GnomeWindowSystem::GetForegroundWindow() {
  if (!link_->Synced()) return fallback_.GetForegroundWindow();
  auto it = windows_.find(focus_);
  return it == windows_.end() ? 0 : it->second.handle;
}

bool GnomeWindowSystem::IsWindow(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsWindow(w);
  return Find(w) != nullptr;
}

bool GnomeWindowSystem::IsIconic(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsIconic(w);
  const Tracked* t = Find(w);
  return t != nullptr && t->window.minimized;
}

bool GnomeWindowSystem::IsZoomed(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsZoomed(w);
  const Tracked* t = Find(w);
  return t != nullptr && t->window.maximized;
}

// The extension reports the windows the Shell manages, minimised ones included.
bool GnomeWindowSystem::IsWindowVisible(WindowHandle w) {
  if (ForFallback(w)) return fallback_.IsWindowVisible(w);
  return Find(w) != nullptr;
}

Text GnomeWindowSystem::GetClassName(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetClassName(w);
  const Tracked* t = Find(w);
  return t != nullptr ? t->window.className : Text{};
}

Text GnomeWindowSystem::GetWindowText(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowText(w);
  const Tracked* t = Find(w);
  return t != nullptr ? t->window.title : Text{};
}

Rect GnomeWindowSystem::GetWindowRect(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowRect(w);
  const Tracked* t = Find(w);
  return t != nullptr ? ToScreen(t->window.frame) : Rect{};
}

Rect GnomeWindowSystem::ToScreen(const Rect& r) const {
  const std::int64_t dx = primary_ ? primary_->left : 0, dy = primary_ ? primary_->top : 0;
  return Rect{Clamp32(r.left - dx), Clamp32(r.top - dy), Clamp32(r.right - dx), Clamp32(r.bottom - dy)};
}

Rect GnomeWindowSystem::GetScreenRect() {
  if (!link_->Synced() || !primary_) return fallback_.GetScreenRect();
  return ToScreen(*primary_);
}

std::optional<std::uint32_t> GnomeWindowSystem::GetWindowProcessId(WindowHandle w) {
  if (ForFallback(w)) return fallback_.GetWindowProcessId(w);
  const Tracked* t = Find(w);
  return t != nullptr ? t->window.pid : std::nullopt;
}

void GnomeWindowSystem::SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height) {
  if (ForFallback(w)) return fallback_.SetWindowPos(w, x, y, width, height);
  const Tracked* t = Find(w);
  if (t == nullptr) return;
  const Rect origin = primary_.value_or(Rect{});
  link_->MoveResizeFrame(t->window.id, Clamp32(std::int64_t{x} + origin.left), Clamp32(std::int64_t{y} + origin.top),
                         std::max(width, 0), std::max(height, 0));
}

void GnomeWindowSystem::ShowWindow(WindowHandle w, ShowCommand command) {
  if (ForFallback(w)) return fallback_.ShowWindow(w, command);
  Tracked* t = Find(w);
  if (t == nullptr) return;
  if (command == ShowCommand::Hide) {
    // Only the program's own windows are hidden, and they are X11 windows.
    if (t->window.xid != 0) fallback_.ShowWindow(fallbackHandleOf_(t->window.xid), command);
    return;
  }
  const ShellWindowId id = t->window.id;
  const std::optional<Rect> restored = link_->Restore(id);
  // The answer may come after the window closed or the extension went: look again.
  auto it = windows_.find(id);
  if (!restored || it == windows_.end() || !link_->Synced()) return;
  it->second.window.frame = *restored;
  it->second.window.minimized = false;
  it->second.window.maximized = false;
}

WindowHandle GnomeWindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  if (!link_->Synced()) return fallback_.FindWindow(className, title);
  for (const auto& [id, t] : windows_) {
    if (className && t.window.className != *className) continue;
    if (title && t.window.title != *title) continue;
    return t.handle;
  }
  return 0;
}

void GnomeWindowSystem::SetForegroundWindow(WindowHandle w) {
  if (ForFallback(w)) return fallback_.SetForegroundWindow(w);
  const Tracked* t = Find(w);
  if (t != nullptr) link_->Activate(t->window.id);
}

// No program may change the title of a Wayland window; an X11 window's title is its own
// property on XWayland, which the fallback writes.
void GnomeWindowSystem::SetWindowText(WindowHandle w, const Text& title) {
  if (ForFallback(w)) return fallback_.SetWindowText(w, title);
  const Tracked* t = Find(w);
  if (t != nullptr && t->window.xid != 0) fallback_.SetWindowText(fallbackHandleOf_(t->window.xid), title);
}

Point GnomeWindowSystem::GetCursorPos() {
  if (!link_->Synced()) return fallback_.GetCursorPos();
  if (const std::optional<Point> p = link_->Pointer()) {
    const Rect at = ToScreen(Rect{p->x, p->y, p->x, p->y});
    return Point{at.left, at.top};
  }
  return fallback_.GetCursorPos();
}

bool GnomeWindowSystem::IsScreenSaverRunning() { return fallback_.IsScreenSaverRunning(); }

}  // namespace tarvik
