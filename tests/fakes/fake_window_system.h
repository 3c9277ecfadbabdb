// A window system held in memory: a test sets up windows and reads back what was done to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ports/window_system.h"

namespace tarvik::testing {

struct FakeWindow {
  Text title;
  Text className;
  Rect rect;
  bool minimised = false;
  bool maximised = false;
  // The rectangle the window manager gives back when the window leaves the maximised state;
  // nullopt keeps `rect`.
  std::optional<Rect> restoredRect;
  bool visible = true;
  std::optional<std::uint32_t> process;
  // What was done to it.
  int moves = 0;
  int restores = 0;
  int hides = 0;
  int foregroundRequests = 0;
  bool restoreRequested = false;  // asked to leave the maximised state; the answer is due
};

class FakeWindowSystem : public WindowSystem {
 public:
  void HoldNewWindows(bool wanted) override { holding = wanted; }
  // Adds a window and returns its handle (handles count up from 0x100).
  WindowHandle Add(FakeWindow w) {
    const WindowHandle h = next_++;
    windows_[h] = std::move(w);
    return h;
  }
  void Destroy(WindowHandle h) { windows_.erase(h); }
  FakeWindow& operator[](WindowHandle h) { return windows_.at(h); }
  bool Has(WindowHandle h) const { return windows_.count(h) != 0; }

  WindowHandle foreground = 0;
  std::optional<Point> cursor = Point{};
  // The primary monitor, in the interface's coordinates (its top-left is (0,0)).
  Rect screen{0, 0, 1024, 768};
  bool screenSaverRunning = false;
  // False for a Wayland compositor, which lets nobody change another program's title.
  bool titlesSettable = true;
  int ticks = 0;
  // What HoldNewWindows() was last told.
  bool holding = false;
  // Every operation by name, in order, for tests of sequence.
  std::vector<std::string> calls;
  // As with a real window manager, leaving the maximised state takes effect only when the
  // window manager's answer comes in, at the next delivery of events: ShowWindow waits for that
  // (as the real layer does) unless the window manager does not answer in time.
  bool windowManagerAnswersRestore = true;
  // Handled by ShowWindow while it waits.
  std::function<void()> waitHandler;
  // Run when the foreground window is asked for.
  std::function<void()> onForegroundAsked;

  // The window manager's answers so far come in.
  void DeliverEvents() {
    for (auto& [h, w] : windows_) {
      if (!w.restoreRequested) continue;
      w.restoreRequested = false;
      w.maximised = false;
      if (w.restoredRect) w.rect = *w.restoredRect;
    }
  }

  void BeginTick() override {
    ++ticks;
    DeliverEvents();
  }
  WindowHandle GetForegroundWindow() override {
    calls.push_back("GetForegroundWindow");
    if (onForegroundAsked) onForegroundAsked();
    return foreground;
  }
  bool IsWindow(WindowHandle w) override {
    calls.push_back("IsWindow");
    return Has(w);
  }
  bool IsIconic(WindowHandle w) override {
    calls.push_back("IsIconic");
    return Has(w) && windows_[w].minimised;
  }
  bool IsZoomed(WindowHandle w) override {
    calls.push_back("IsZoomed");
    return Has(w) && windows_[w].maximised;
  }
  bool IsWindowVisible(WindowHandle w) override {
    calls.push_back("IsWindowVisible");
    return Has(w) && windows_[w].visible;
  }
  Text GetClassName(WindowHandle w) override {
    calls.push_back("GetClassName");
    return Has(w) ? windows_[w].className : Text();
  }
  Text GetWindowText(WindowHandle w) override {
    calls.push_back("GetWindowText");
    return Has(w) ? windows_[w].title : Text();
  }
  Rect GetWindowRect(WindowHandle w) override {
    calls.push_back("GetWindowRect");
    return Has(w) ? windows_[w].rect : Rect{};
  }
  std::optional<std::uint32_t> GetWindowProcessId(WindowHandle w) override {
    calls.push_back("GetWindowProcessId");
    return Has(w) ? windows_[w].process : std::nullopt;
  }
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override {
    calls.push_back("SetWindowPos");
    if (!Has(w)) return false;
    auto& win = windows_[w];
    win.rect = Rect{x, y, ClampToInt32(std::int64_t{x} + width), ClampToInt32(std::int64_t{y} + height)};
    ++win.moves;
    return true;
  }
  void ShowWindow(WindowHandle w, ShowCommand command) override {
    calls.push_back(command == ShowCommand::Normal ? "ShowWindow(Normal)" : "ShowWindow(Hide)");
    if (!Has(w)) return;
    auto& win = windows_[w];
    if (command == ShowCommand::Normal) {
      win.minimised = false;
      win.visible = true;
      ++win.restores;
      if (win.maximised) {
        win.restoreRequested = true;
        if (waitHandler) waitHandler();
        if (windowManagerAnswersRestore) DeliverEvents();
      }
    } else {
      win.visible = false;
      ++win.hides;
    }
  }
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override {
    calls.push_back("FindWindow");
    for (const auto& [h, w] : windows_) {
      if (className && w.className != *className) continue;
      if (title && w.title != *title) continue;
      return h;
    }
    return 0;
  }
  void SetForegroundWindow(WindowHandle w) override {
    calls.push_back("SetForegroundWindow");
    if (!Has(w)) return;
    foreground = w;
    ++windows_[w].foregroundRequests;
  }
  void SetWindowText(WindowHandle w, const Text& title) override {
    calls.push_back("SetWindowText");
    if (Has(w)) windows_[w].title = title;
  }
  bool CanSetWindowText() const override { return titlesSettable; }
  std::optional<Point> GetCursorPos() override {
    calls.push_back("GetCursorPos");
    return cursor;
  }
  // A question without effects: left out of `calls`, so that sequences read as before.
  Rect GetScreenRect() override { return screen; }
  bool IsScreenSaverRunning() override {
    calls.push_back("IsScreenSaverRunning");
    return screenSaverRunning;
  }
  // The fake's handles are its X ids.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override { return Has(xid) ? xid : 0; }
  void SetChangeHandler(std::function<void()> handler) override { changeHandler = std::move(handler); }
  std::function<void()> changeHandler;

 private:
  std::map<WindowHandle, FakeWindow> windows_;
  WindowHandle next_ = 0x100;
};

}  // namespace tarvik::testing
