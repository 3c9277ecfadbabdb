// The window-system operations the program's rules rely on. Handles are 32-bit top-level client
// windows; 0 is none. A handle that no longer names a window is not an error: it reads as
// "not a window", with an empty title and class and a zero rectangle.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/int32.h"
#include "core/text.h"

namespace tarvik {

using WindowHandle = std::uint32_t;

// Outer rectangle (decorations included) in screen pixels; right and bottom are exclusive.
// Screen pixels are the screen's own (see WindowSystem::GetScreenRect): with several monitors,
// the primary monitor's top-left corner is (0,0) and the others lie at negative or larger
// coordinates around it.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  // Computed in 64 bits and clamped: a rectangle from outside input may span more than 32 bits.
  std::int32_t Width() const { return Span(left, right); }
  std::int32_t Height() const { return Span(top, bottom); }
  friend bool operator==(const Rect&, const Rect&) = default;

 private:
  static std::int32_t Span(std::int32_t from, std::int32_t to) {
    return ClampToInt32(std::int64_t{to} - from);
  }
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class ShowCommand { Hide = 0, Normal = 1 };

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Called at the start of every timer tick before any question. An implementation may collect
  // pending window-system events here so that the questions of the tick are answered from
  // state it already holds, without a server round trip per question.
  virtual void BeginTick() {}

  virtual WindowHandle GetForegroundWindow() = 0;
  virtual bool IsWindow(WindowHandle w) = 0;
  virtual bool IsIconic(WindowHandle w) = 0;
  virtual bool IsZoomed(WindowHandle w) = 0;
  virtual bool IsWindowVisible(WindowHandle w) = 0;
  // Class name ("instance.Class" on X11); empty when unknown.
  virtual Text GetClassName(WindowHandle w) = 0;
  // Title in characters; empty when unknown.
  virtual Text GetWindowText(WindowHandle w) = 0;
  virtual Rect GetWindowRect(WindowHandle w) = 0;
  // Owning process; nullopt when unknown. An unknown process equals no other.
  virtual std::optional<std::uint32_t> GetWindowProcessId(WindowHandle w) = 0;
  // Moves and sizes the outer rectangle in one step; the stacking order is kept. False when the
  // move was not carried out: `w` is no window, or the window system keeps the window where it
  // is (a tiling compositor keeps a window in its tile).
  virtual bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) = 0;
  // Normal restores a minimised, hidden or maximised window. A maximised window is restored by
  // the window manager in its own time: the call returns once that is done (or after a short
  // bound), so that GetWindowRect then answers the restored rectangle. The program's events may
  // be handled while it waits (see SetWaitHandler).
  virtual void ShowWindow(WindowHandle w, ShowCommand command) = 0;
  // Exact search among top-level windows; an absent criterion matches every window.
  virtual WindowHandle FindWindow(const std::optional<Text>& className,
                                  const std::optional<Text>& title) = 0;
  virtual void SetForegroundWindow(WindowHandle w) = 0;
  virtual void SetWindowText(WindowHandle w, const Text& title) = 0;

  // A window's title as the window keeps it, whole and in the window system's own form, so that
  // a title shown for a while in its place can be put back exactly. Opaque to the rules.
  class SavedTitle {
   public:
    virtual ~SavedTitle() = default;
  };
  // nullptr when `w` is not a window or its title cannot be kept whole. This default keeps the
  // title text; a window system that stores titles in more than one form keeps them all.
  virtual std::unique_ptr<SavedTitle> SaveTitle(WindowHandle w) {
    if (!IsWindow(w)) return nullptr;
    return std::make_unique<TextTitle>(GetWindowText(w));
  }
  // Puts back what SaveTitle() kept, in every form it was kept; a form that was absent is
  // removed again. Reaches the window system before it returns, so that the program may end
  // right afterwards.
  virtual void RestoreTitle(WindowHandle w, const SavedTitle& saved) {
    if (const auto* t = dynamic_cast<const TextTitle*>(&saved)) SetWindowText(w, t->text);
  }
  // Whether SetWindowText reaches other programs' windows: a Wayland compositor lets no program
  // change another's title.
  virtual bool CanSetWindowText() const { return true; }
  // The pointer; nullopt while the window system does not say where it is.
  virtual std::optional<Point> GetCursorPos() = 0;
  // Whether GetCursorPos() is going to be asked. A layer that reads the pointer when asked needs
  // nothing; one that is told of the pointer's moves has them reported only while it is needed.
  virtual void FollowCursor(bool /*needed*/) {}
  // Whether new windows are to be kept unseen by the compositor as they are shown until the
  // program has looked at them (quick placement): one the program places is then first seen in
  // its place. A layer that holds them lets each go once the window has been the foreground
  // window the program looked at, or after a short bound; one that cannot hold ignores this.
  virtual void HoldNewWindows(bool /*wanted*/) {}
  // The screen: the primary monitor (the only one, where there is one), in the coordinates of
  // every rectangle and point above, so its top-left corner is (0,0). An implementation
  // translates its own coordinates into these. It follows changes of the monitors: a change is
  // seen from the BeginTick() after it.
  virtual Rect GetScreenRect() = 0;
  // A screen saver is running (a window of the screen-saver class or the server's own saver).
  virtual bool IsScreenSaverRunning() = 0;

  // The handle of an X11 window by its X id (the program's own windows are X11 windows in every
  // session, on XWayland under Wayland); 0 while the window system does not know it.
  virtual WindowHandle HandleOfX11Window(std::uint32_t xid) = 0;
  // Called from the event loop, never from within a call to the layer, when what the questions
  // answer may have changed: a program that places windows as they change looks at them then.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
  // The layer knows the windows and the screen: a layer that hears of them from its window
  // system (a compositor's script) is ready once that has reported them.
  virtual bool Ready() const { return true; }
  // Ends what the layer runs inside its window system (a compositor's script), for a program
  // that ends without its destructors; nothing is placed afterwards.
  virtual void Stop() {}

  // Called between the looks of a layer that waits for its window system (a maximised window's
  // restore), so that the program handles its own events meanwhile and its windows keep being
  // drawn. It may call the layer again.
  void SetWaitHandler(std::function<void()> handler) { waitHandler_ = std::move(handler); }

 protected:
  // The one way a layer waits for its window system: until `done()` or `bound`, the wait handler
  // runs between the looks, then `pause` (the layer's own wait for an answer, at most the time it
  // is given); without a pause a look comes again at once. False when the bound ran out.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
                 const std::function<void(std::chrono::milliseconds)>& pause = {});
  // A wait is under way further up the stack.
  bool Waiting() const { return waiting_ > 0; }

  struct TextTitle : SavedTitle {
    explicit TextTitle(Text t) : text(std::move(t)) {}
    Text text;
  };

 private:
  std::function<void()> waitHandler_;
  int waiting_ = 0;
};

// Two windows belong to one process only when both processes are known and equal.
inline bool SameProcess(const std::optional<std::uint32_t>& a, const std::optional<std::uint32_t>& b) {
  return a.has_value() && b.has_value() && *a == *b;
}

}  // namespace tarvik
