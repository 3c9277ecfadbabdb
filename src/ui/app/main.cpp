// Tarvik 32: the process does nothing but load and show the main window.
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <unistd.h>

#include "platform/posix/ending_signals.h"
#include "platform/posix/posix_files.h"
#ifdef TARVIK_HAVE_SOUND
#include "platform/sound/canberra_sound_player.h"
#endif
#include "platform/posix/program_paths.h"
#include "platform/posix/start_checks.h"
#include "platform/qt/qt_japanese.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/session_bus/session_bus.h"
#include "platform/qt/fontconfig_faces.h"
#include "platform/gnome/gnome_window_system.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/x11/instance_guard.h"
#include "platform/x11/x11_window_system.h"
#include "resources/texts.h"
#include "settings/ini_profile_store.h"
#include "ui/app/main_controller.h"
#include "watch/event_burst.h"
#include "ui/dialogs/twips.h"
#include "ui/main/program_icon.h"

using namespace tarvik;

namespace {

// How long the start waits for KWin to run the program's script.
constexpr int kKWinStartMs = 2000;

// The layer that runs a script in KWin, if any: the script goes with the program.
KWinWindowSystem* g_kwin = nullptr;

// Hands each event the toolkit reads from its own X connection to a function, and lets the
// toolkit go on with it.
class ToolkitEventTap : public QAbstractNativeEventFilter {
 public:
  explicit ToolkitEventTap(std::function<void(const void*)> tap) : tap_(std::move(tap)) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType == "xcb_generic_event_t") tap_(message);
    return false;
  }

 private:
  std::function<void(const void*)> tap_;
};

// Ends the process at once: every file the program writes is already complete on the disk.
[[noreturn]] void ExitNow() {
  std::fflush(nullptr);
  if (g_kwin != nullptr) g_kwin->StopScript();
  ::_exit(0);
}

// The command line as one text, the program's own name and the window-system option left out.
Text CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (IsWindowSystemOption(argv[i])) continue;
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  return text::FromUtf8(line);
}

// Keeps the main window's taskbar button as the tray setting wants it: the window manager forgets
// the state when a window is hidden, so it is written again before every show.
class TaskbarButton : public QObject {
 public:
  TaskbarButton(X11WindowSystem& windows, QWidget& window) : windows_(windows), window_(window) {
    window_.installEventFilter(this);
  }
  void Set(bool show) {
    show_ = show;
    const WindowHandle id = windows_.HandleOf(static_cast<std::uint32_t>(window_.winId()));
    if (window_.isVisible()) {
      windows_.SetSkipTaskbar(id, !show_);
    } else {
      windows_.SetSkipTaskbarBeforeMap(id, !show_);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && !show_) {
      windows_.SetSkipTaskbarBeforeMap(windows_.HandleOf(static_cast<std::uint32_t>(window_.winId())), true);
    }
    return false;
  }

 private:
  X11WindowSystem& windows_;
  QWidget& window_;
  bool show_ = true;
};

// Settings for the program's own toolkit, read while the application object is made. The
// programs the program starts (the screen saver) get the environment as it was: a locker told
// to use X11 would not lock a Wayland session.
class ToolkitEnvironment {
 public:
  void Set(const char* name, const char* value) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  void Restore() {
    for (const Saved& s : saved_) {
      if (s.wasSet) {
        qputenv(s.name, s.value);
      } else {
        qunsetenv(s.name);
      }
    }
    saved_.clear();
  }

 private:
  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

// The controller that ends the program when Qt's own display connection breaks: Qt then calls
// exit(), whose handlers still find the controller alive on main's stack.
MainController* g_endingController = nullptr;

void EndAtExit() {
  if (g_endingController != nullptr) g_endingController->EndFromOutside(true);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: a signal that comes during start-up waits on the pipe.
  const int endingSignals = InstallEndingSignals();

  // Where the files lie: decided once, before anything is read or written.
  const ProgramLayout layout = CurrentProgramLayout();
  const std::string windowsDir = WindowsDirectory();
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::Help:
      std::fputs(UsageText(layout, windowsDir).c_str(), stdout);
      return 0;
    case InfoRequest::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case InfoRequest::None:
      break;
  }

  const WindowSystemOption windowSystemOption = FindWindowSystemOption(argc, argv);
  if (!windowSystemOption.error.empty()) {
    std::fprintf(stderr, "%s\n", windowSystemOption.error.c_str());
    return 1;
  }

  // Without an X11 display nothing can be placed: say so in one line before Qt or any file is
  // touched (Qt would abort on a display it cannot open).
  const DisplayEnvironment displayEnv = DisplayEnvironment::FromProcess();
  std::unique_ptr<X11WindowSystem> windows = displayEnv.display.empty() ? nullptr : X11WindowSystem::Open();
  const DisplayVerdict verdict = CheckDisplay(displayEnv, windows != nullptr);
  if (!verdict.usable) {
    std::fprintf(stderr, "%s\n", verdict.error.c_str());
    return 1;
  }
  // The program's own windows are X11 windows, in a Wayland session too (on XWayland), so that
  // the window manager's hints for centring and the tray work as on X11. A platform the user
  // has chosen stands.
  ToolkitEnvironment toolkitEnvironment;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) toolkitEnvironment.Set("QT_QPA_PLATFORM", "xcb");
  // The program places windows in X11 pixels; its own windows are laid out in them too.
  toolkitEnvironment.Set("QT_ENABLE_HIGHDPI_SCALING", "0");
  // What the program repaints while it runs is small (the clock line's last characters each
  // second): sent in the request itself, it costs less than through shared memory, whose every
  // use waits for the server to be done with the last. A setting of the user's own stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) toolkitEnvironment.Set("QT_XCB_NO_MITSHM", "1");
  QApplication app(argc, argv);
  toolkitEnvironment.Restore();
  QApplication::setApplicationName(QStringLiteral("Tarvik32"));
  QApplication::setQuitOnLastWindowClosed(false);
  InstallJapaneseQtTranslation(app);

  // Other programs' windows are placed through KWin in a Plasma Wayland session, else through
  // the X server.
  const WindowSystemKind kind = ChooseWindowSystem(displayEnv, windowSystemOption.kind, SessionBusHasName);
  // What goes wrong from here on is told on stderr, in a box once the main window is there, and in
  // its notices menu while it lasts.
  NoticeBoard notices;
  MainController* noticeController = nullptr;
  const NoticeSink tell = [&](const Notice& notice) {
    if (!notices.Post(notice)) return;
    std::fprintf(stderr, "%s\n", notice.line.c_str());
    if (noticeController != nullptr) noticeController->NoticesChanged();
  };
  const std::string placementNote = CheckDisplay(displayEnv, true, kind).note;
  if (!placementNote.empty()) tell({NoticeTopic::WindowSystem, placementNote});
  SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  UseFaceForApplication(ToQString(texts::kDefaultFontFace));

  windows->SetConnectionLostHandler([] { ExitNow(); });
  // The event loop tells when the layer's connection has events, so ticks need not ask.
  windows->SetEventLoopWatchesConnection(true);
  QSocketNotifier connectionWatch(windows->ConnectionFd(), QSocketNotifier::Read);
  // While the layer waits for the window manager (a restore), the windows keep being drawn; the
  // user's input and the connection's own events wait until it is done.
  windows->SetWaitHandler([] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  });

  PosixFiles files;
  // The single-instance guard lives on the X server the program runs on, whatever name the
  // display goes by.
  std::unique_ptr<X11InstanceGuard> guard = X11InstanceGuard::Open();
  if (!guard) tell({NoticeTopic::InstanceGuard, texts::kNoInstanceGuard + displayEnv.display});
  const auto tellGuardTaken = [&](const std::string& holder) {
    tell({NoticeTopic::InstanceGuard, texts::kInstanceGuardTakenBefore + holder + texts::kInstanceGuardTakenAfter});
  };
  if (guard && !guard->TakenFrom().empty()) tellGuardTaken(guard->TakenFrom());
  const bool anotherInstance = guard && !guard->Held();
  std::unique_ptr<KWinWindowSystem> kwin;
  // A second start finds and brings forward the running instance's main window through X11,
  // which the running instance's window is on: the KWin script and its bus name are the running
  // instance's.
  if (kind == WindowSystemKind::KWin && !anotherInstance) {
    // Code that runs inside KWin: the program's own file only.
    kwin = std::make_unique<KWinWindowSystem>(ProgramCodePath(layout, "tarvik32_kwin.js"), tell);
    // Another process holds the program's bus name: nothing goes to KWin, and the X11 layer
    // places XWayland's windows, as in a GNOME session without the extension.
    if (kwin->NameTaken()) kwin.reset();
    g_kwin = kwin.get();
  }
  // In a GNOME session the program's Shell extension places the windows; while it is not there
  // (not installed, not enabled, GNOME Shell restarting) the X11 layer places XWayland's.
  std::unique_ptr<GnomeWindowSystem> gnome;
  if (kind == WindowSystemKind::Gnome) {
    gnome = std::make_unique<GnomeWindowSystem>(
        *windows, [&](std::uint32_t xid) { return windows->HandleOf(xid); }, tell);
    gnome->Start();
  }
  // The window system the rules place windows through; the program's own windows are X11's.
  WindowSystem& placing = kwin    ? static_cast<WindowSystem&>(*kwin)
                          : gnome ? static_cast<WindowSystem&>(*gnome)
                                  : *windows;
  // The handle, in the window system the rules use, of one of the program's X11 windows.
  const auto handleOfX11 = [&](std::uint32_t xid) {
    if (kwin) {
      // KWin 6 gives no X id: the window is told by what X11 says of it.
      const WindowHandle x11 = windows->HandleOf(xid);
      std::optional<KWinWindowSystem::X11WindowFacts> facts;
      if (x11 != 0) {
        facts = KWinWindowSystem::X11WindowFacts{windows->GetWindowProcessId(x11), windows->GetClassName(x11),
                                                 windows->GetWindowText(x11), windows->GetWindowRect(x11)};
      }
      return kwin->HandleOfX11Window(xid, facts);
    }
    if (gnome) return gnome->HandleOf(xid);
    return windows->HandleOf(xid);
  };
  const auto handleOfOwn = [&](QWidget& w) { return handleOfX11(static_cast<std::uint32_t>(w.winId())); };
  IniProfileStore profile(files, windowsDir + kProfileFileName);

  Form1Window window(TwipsPerPixelOf());
  QtMessageBoxes boxes(&window);
  profile.SetTooLargeHandler([&boxes](const std::string& path) {
    boxes.Show(texts::kProfileTooLargeBefore + text::FromUtf8(path) + texts::kProfileTooLargeAfter,
               texts::kProfileTooLargeTitle, MessageStyle::Exclamation);
  });
  // Without a Japanese face every text of the program is empty boxes: the user is told, in a
  // message that starts in English, and on stderr (once: not again by a second start).
  if (!anotherInstance && !HasJapaneseFace()) {
    std::fprintf(stderr, "%s\n", texts::kNoJapaneseFontLine);
    boxes.Show(texts::kNoJapaneseFont, texts::kNoJapaneseFontTitle, MessageStyle::Exclamation);
  }
  TrayIcon tray(ProgramIcon());
  TaskbarButton taskbar(*windows, window);
  // The mark by which a later start finds this instance's main window.
  if (guard) guard->SetMainWindow(static_cast<std::uint32_t>(window.winId()));

  AppServices services{placing,
                       files,
                       profile,
                       boxes,
                       tray,
                       layout,
                       windowsDir,
                       CommandLineOf(argc, argv),
                       [&] { return anotherInstance; },
                       [&] { return guard ? handleOfX11(guard->RunningMainWindow()) : WindowHandle{0}; },
                       [&](QWidget&, bool show) { taskbar.Set(show); },
                       handleOfOwn,
                       [] { ExitNow(); }};
  BusNotifier notifier;
  services.notifier = &notifier;
  services.askRunningInstanceToRestore = [&] { return guard && guard->AskRunningInstanceToRestore(); };
  services.notices = &notices;
  services.tell = tell;
#ifdef TARVIK_HAVE_SOUND
  CanberraSoundPlayer sound;
  services.sound = &sound;
#endif
  services.screenArea = [&] {
    const Rect primary = windows->PrimaryMonitor();
    return QRect(primary.left, primary.top, primary.Width(), primary.Height());
  };
  MainController controller(std::move(services), window);
  // Where GNOME Shell can enable the extension (installed, known, not enabled), the program offers
  // it once after the start, and asks the Shell on the user's yes.
  if (gnome && gnome->EnableOffered()) {
    QTimer::singleShot(0, &window, [&] {
      if (!gnome->EnableOffered()) return;
      const Text question = text::FromUtf8(texts::NamingExtension(texts::kGnomeEnableQuestion, gnome->ExtensionUuid()));
      if (boxes.Show(question, texts::kNoticeGnomeExtensionTitle, MessageStyle::Question) == kAnswerYes) {
        gnome->EnableExtension();
      }
    });
  }
  noticeController = &controller;

  // Ending from outside runs the unload step without questions, at any moment, even while a
  // message box or a dialog waits for the user.
  windows->SetConnectionLostHandler([&] { controller.EndFromOutside(true); });
  g_endingController = &controller;
  std::atexit(EndAtExit);
  std::unique_ptr<QSocketNotifier> signalWatch;
  if (endingSignals >= 0) {
    signalWatch = std::make_unique<QSocketNotifier>(endingSignals, QSocketNotifier::Read);
    QObject::connect(signalWatch.get(), &QSocketNotifier::activated, [&] {
      if (TakeEndingSignal(endingSignals) != 0) controller.EndFromOutside(false);
    });
  }
  QObject::connect(&app, &QGuiApplication::commitDataRequest, [&](QSessionManager& session) {
    const bool mayAsk = session.allowsInteraction();
    controller.SessionEnding(mayAsk);
    if (mayAsk) session.release();
  });

  // Another client that destroys the main window ends the program as the loss of the display
  // does (unsaved edits go to the recovery file); a window the toolkit made anew for itself is
  // named again instead.
  std::unique_ptr<QSocketNotifier> guardWatch;
  if (guard) {
    guard->SetMainWindowDestroyedHandler([&](std::uint32_t xid) {
      const auto now = static_cast<std::uint32_t>(window.internalWinId());
      if (now == xid) {
        controller.EndFromOutside(false);
      } else if (now != 0) {
        guard->SetMainWindow(now);
      }
    });
    guard->SetRestoreRequestedHandler([&] { controller.RestoreAtAnotherStart(); });
    guard->SetTakenFromImpostorHandler(tellGuardTaken);
    guardWatch = std::make_unique<QSocketNotifier>(guard->ConnectionFd(), QSocketNotifier::Read);
    QObject::connect(guardWatch.get(), &QSocketNotifier::activated, [&] { guard->ReadEvents(); });
  }

  controller.TidyUpOnWindowEvents();
  // Events are read when the connection has some; before the loop sleeps, those that came along
  // with a reply (they never make the connection readable) are handled too, which needs no
  // system call. The controller is told of every event handled since it was last told, wherever
  // it was read, until no more come.
  std::uint64_t eventsTold = 0;
  // Whether the controller is told of the events on the layer's connection (see below).
  const auto controllerFollowsConnection = [&] { return !kwin && !(gnome && gnome->ExtensionActive()); };
  const auto tellEvents = [&] {
    for (;;) {
      windows->BeginTick();
      if (windows->EventsHandled() == eventsTold) break;
      eventsTold = windows->EventsHandled();
      // Through KWin the X server holds only the program's own windows: nothing to look at.
      // While the GNOME Shell extension is there, its reports tell the controller instead.
      if (!controllerFollowsConnection()) continue;
      controller.WindowEventsRead();
    }
  };
  QTimer burstTimer;
  burstTimer.setSingleShot(true);
  burstTimer.setTimerType(Qt::PreciseTimer);
  EventBurst burst({
      .readEvents = [&] { windows->ReadEvents(); },
      .tell = tellEvents,
      .quickMove = [&] { return controller.State().QuickMove; },
      .foreground = [&] { return windows->GetForegroundWindow(); },
      // Where the controller does not follow the connection, no change of it is to be told at once.
      .foregroundSeen = [&] {
        return controllerFollowsConnection() ? controller.ForegroundSeen() : windows->GetForegroundWindow();
      },
      .watchConnection = [&](bool on) { connectionWatch.setEnabled(on); },
      .startTimer = [&](int milliseconds) { burstTimer.start(milliseconds); },
      .stopTimer = [&] { burstTimer.stop(); },
  });
  QObject::connect(&connectionWatch, &QSocketNotifier::activated, [&] { burst.ConnectionReadable(); });
  ToolkitEventTap foregroundNotices([&](const void* event) {
    if (!windows->TakeForegroundNotice(event) || !burst.ForegroundNotice()) return;
    QMetaObject::invokeMethod(&burstTimer, [&] { burst.QueuedCheck(); }, Qt::QueuedConnection);
  });
  app.installNativeEventFilter(&foregroundNotices);
  QObject::connect(&burstTimer, &QTimer::timeout, [&] { burst.TimerFired(); });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   [&] { burst.AboutToBlock(); });
  // KWin's reports come by the event loop, a burst of them at once. The load step sees KWin's
  // screen and windows when the script answers within a moment.
  if (kwin) {
    QElapsedTimer waited;
    waited.start();
    while (!kwin->Ready() && waited.elapsed() < kKWinStartMs) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    kwin->SetChangeHandler([&] { controller.WindowEventsRead(); });
  }
  if (gnome) gnome->SetChangeHandler([&] { controller.WindowEventsRead(); });
  if (!controller.Start()) ExitNow();
  // Events that came with the replies of the load step's questions.
  if (guard) guard->ReadEvents();
  app.exec();
  // The event loop ends only when the session quits the program.
  controller.EndFromOutside(false);
  ExitNow();
}
