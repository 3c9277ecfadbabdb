// Tarvik 32: the process does nothing but load and show the main window.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "platform/qt/qt_taskbar_button.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/session_bus/session_bus.h"
#include "platform/qt/fontconfig_faces.h"
#include "platform/x11/instance_guard.h"
#include "platform/x11/x11_window_system.h"
#include "resources/texts.h"
#include "settings/ini_profile_store.h"
#include "ui/app/main_controller.h"
#include "ui/app/window_system_table.h"
#include "ui/app/x11_event_pump.h"
#include "ui/dialogs/twips.h"
#include "ui/main/program_icon.h"

using namespace tarvik;

namespace {

// How long the start waits for the window system that places to be ready (a compositor's script
// to report the screen and the windows).
constexpr int kReadyWaitMs = 2000;

// The window system the rules place windows through, once it is there: what it runs inside its
// window system goes with the program.
WindowSystem* g_placing = nullptr;

// Ends the process at once: every file the program writes is already complete on the disk.
[[noreturn]] void ExitNow() {
  std::fflush(nullptr);
  if (g_placing != nullptr) g_placing->Stop();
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

// --help and --version print and end the program: its exit status. Nothing otherwise.
std::optional<int> AnswerInfoRequest(int argc, char** argv, const ProgramLayout& layout, const std::string& windowsDir) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::Help: std::fputs(UsageText(layout, windowsDir, WindowSystems()).c_str(), stdout); return 0;
    case InfoRequest::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case InfoRequest::None: break;
  }
  return std::nullopt;
}

// Settings for the program's own toolkit, read while the application object is made. The
// programs the program starts (the screen saver) get the environment as it was: a locker told
// to use X11 would not lock a Wayland session.
class ToolkitEnvironment {
 public:
  // The program's own windows are X11 windows, in a Wayland session too (on XWayland), so that
  // the window manager's hints for centring and the tray work as on X11. A platform the user
  // has chosen stands.
  ToolkitEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) Set("QT_QPA_PLATFORM", "xcb");
    // The program places windows in X11 pixels; its own windows are laid out in them too.
    Set("QT_ENABLE_HIGHDPI_SCALING", "0");
    // What the program repaints while it runs is small (the clock line's last characters each
    // second): sent in the request itself, it costs less than through shared memory, whose every
    // use waits for the server to be done with the last. A setting of the user's own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) Set("QT_XCB_NO_MITSHM", "1");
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
  void Set(const char* name, const char* value) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

// The toolkit's application object, made with the toolkit's settings of the program.
struct ToolkitApplication {
  ToolkitApplication(int& argc, char** argv) : app(argc, argv) {
    environment.Restore();
    QApplication::setApplicationName(QStringLiteral("Tarvik32"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallJapaneseQtTranslation(app);
  }
  ToolkitEnvironment environment;
  QApplication app;
};

// Without an X11 display nothing can be placed: says so in one line before Qt or any file is
// touched (Qt would abort on a display it cannot open). The X11 layer on the display otherwise.
std::unique_ptr<X11WindowSystem> OpenDisplay(const DisplayEnvironment& env) {
  std::unique_ptr<X11WindowSystem> windows = env.display.empty() ? nullptr : X11WindowSystem::Open();
  const DisplayVerdict verdict = CheckDisplay(env, windows != nullptr);
  if (verdict.usable) return windows;
  std::fprintf(stderr, "%s\n", verdict.error.c_str());
  return nullptr;
}

// The controller that ends the program when Qt's own display connection breaks: Qt then calls
// exit(), whose handlers still find the controller alive on main's stack.
MainController* g_endingController = nullptr;

void EndAtExit() {
  if (g_endingController != nullptr) g_endingController->EndFromOutside(true);
}

// The desktop's services the controller uses beside the window systems.
class DesktopServices {
 public:
  explicit DesktopServices(X11WindowSystem& windows) : windows_(windows) {}
  void AddTo(AppServices& services) {
    services.notifier = &notifier_;
#ifdef TARVIK_HAVE_SOUND
    services.sound = &sound_;
#endif
    // The program's own windows are centred in the primary monitor, in the toolkit's coordinates.
    services.screenArea = [this] {
      const Rect primary = windows_.PrimaryMonitor();
      return QRect(primary.left, primary.top, primary.Width(), primary.Height());
    };
  }

 private:
  X11WindowSystem& windows_;
  BusNotifier notifier_;
#ifdef TARVIK_HAVE_SOUND
  CanberraSoundPlayer sound_;
#endif
};

// What goes wrong from the start on is told on stderr, in a box once the main window is there,
// and in its notices menu while it lasts.
struct Notices {
  NoticeBoard board;
  MainController* controller = nullptr;
  NoticeSink Sink() {
    return [this](const Notice& notice) {
      if (!board.Post(notice)) return;
      std::fprintf(stderr, "%s\n", notice.line.c_str());
      if (controller != nullptr) controller->NoticesChanged();
    };
  }
};

// The X11 layer runs for the program's own windows whatever places the others'.
void ConnectX11Layer(X11WindowSystem& windows) {
  windows.SetConnectionLostHandler([] { ExitNow(); });
  // While the layer waits for the window manager (a restore), the windows keep being drawn; the
  // user's input and the connection's own events wait until it is done.
  windows.SetWaitHandler([] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  });
}

// The window system the session's entry of the table makes, or the X11 layer itself. The entry
// may have questions for the user, which `offers` takes.
std::unique_ptr<WindowSystem> MakePlacing(const WindowSystemBackend& chosen, X11WindowSystem& windows,
                                          const ProgramLayout& layout, const NoticeSink& tell, bool anotherInstance,
                                          const std::string& output, std::vector<UserOffer>& offers) {
  BackendContext context{
      .x11 = windows,
      .programFile = [&layout](const std::string& name) { return ProgramCodePath(layout, name); },
      .tell = tell,
      .anotherInstance = anotherInstance,
      .offer = [&offers](UserOffer offer) { offers.push_back(std::move(offer)); },
      .output = output,
  };
  return chosen.make(context);
}

// Each question of the window system that still stands is asked once the event loop runs.
void ScheduleOffers(const std::vector<UserOffer>& offers, QWidget& window, MessageBoxes& boxes) {
  for (const UserOffer& offer : offers) {
    if (!offer.stillOpen()) continue;
    QTimer::singleShot(0, &window, [&boxes, offer] {
      if (!offer.stillOpen()) return;
      if (boxes.Show(offer.question(), offer.title, MessageStyle::Question) == kAnswerYes) offer.accepted();
    });
  }
}

// A layer that hears of the windows from its window system: the load step sees its screen and
// windows when it reports them within a moment.
void WaitUntilReady(const WindowSystem& placing) {
  QElapsedTimer waited;
  waited.start();
  // Between two looks the thread sleeps until an event comes or the timer wakes it: processing
  // with a time limit returns at once when nothing is pending, and would spin.
  while (!placing.Ready() && waited.elapsed() < kReadyWaitMs) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
}

// What the user is told once the main window's boxes can show it.
void WarnFromTheStart(IniProfileStore& profile, MessageBoxes& boxes, bool anotherInstance) {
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
}

// Ending from outside runs the unload step without questions, at any moment, even while a
// message box or a dialog waits for the user: the display gone, an ending signal, the session's
// end. The watch of the signals' pipe, if there is one.
std::unique_ptr<QSocketNotifier> EndFromOutsideWhenAsked(QApplication& app, X11WindowSystem& windows,
                                                         MainController& controller, int endingSignals) {
  windows.SetConnectionLostHandler([&controller] { controller.EndFromOutside(true); });
  g_endingController = &controller;
  std::atexit(EndAtExit);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, [&controller](QSessionManager& session) {
    const bool mayAsk = session.allowsInteraction();
    controller.SessionEnding(mayAsk);
    if (mayAsk) session.release();
  });
  if (endingSignals < 0) return nullptr;
  auto signalWatch = std::make_unique<QSocketNotifier>(endingSignals, QSocketNotifier::Read);
  QObject::connect(signalWatch.get(), &QSocketNotifier::activated, [&controller, endingSignals] {
    if (TakeEndingSignal(endingSignals) != 0) controller.EndFromOutside(false);
  });
  return signalWatch;
}

// The guard was taken from a process of another program that held it.
void TellGuardTaken(const NoticeSink& tell, const std::string& holder) {
  tell({NoticeTopic::InstanceGuard, texts::kInstanceGuardTakenBefore + holder + texts::kInstanceGuardTakenAfter});
}

// The single-instance guard lives on the X server the program runs on, whatever name the display
// goes by; nullptr, after telling so, where there is none.
std::unique_ptr<X11InstanceGuard> OpenGuard(const DisplayEnvironment& env, const NoticeSink& tell) {
  std::unique_ptr<X11InstanceGuard> guard = X11InstanceGuard::Open();
  if (!guard) tell({NoticeTopic::InstanceGuard, texts::kNoInstanceGuard + env.display});
  if (guard && !guard->TakenFrom().empty()) TellGuardTaken(tell, guard->TakenFrom());
  return guard;
}

// Another client that destroys the main window ends the program as the loss of the display does
// (unsaved edits go to the recovery file); a window the toolkit made anew for itself is named
// again instead. A later start's request restores the main window; a guard taken later from
// another program's process is told. The watch of the guard's connection, if there is a guard.
std::unique_ptr<QSocketNotifier> FollowGuard(X11InstanceGuard* guard, QWidget& window, MainController& controller,
                                             const NoticeSink& tell) {
  if (guard == nullptr) return nullptr;
  guard->SetMainWindowDestroyedHandler([guard, &window, &controller](std::uint32_t xid) {
    const auto now = static_cast<std::uint32_t>(window.internalWinId());
    if (now == xid) {
      controller.EndFromOutside(false);
    } else if (now != 0) {
      guard->SetMainWindow(now);
    }
  });
  guard->SetRestoreRequestedHandler([&controller] { controller.RestoreAtAnotherStart(); });
  guard->SetTakenFromImpostorHandler([tell](const std::string& holder) { TellGuardTaken(tell, holder); });
  auto guardWatch = std::make_unique<QSocketNotifier>(guard->ConnectionFd(), QSocketNotifier::Read);
  QObject::connect(guardWatch.get(), &QSocketNotifier::activated, [guard] { guard->ReadEvents(); });
  return guardWatch;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: a signal that comes during start-up waits on the pipe.
  const int endingSignals = InstallEndingSignals();

  // Where the files lie: decided once, before anything is read or written.
  const ProgramLayout layout = CurrentProgramLayout();
  const std::string windowsDir = WindowsDirectory();
  if (const std::optional<int> status = AnswerInfoRequest(argc, argv, layout, windowsDir)) return *status;
  const WindowSystemOption windowSystemOption = FindWindowSystemOption(argc, argv, WindowSystems());
  if (!windowSystemOption.error.empty()) {
    std::fprintf(stderr, "%s\n", windowSystemOption.error.c_str());
    return 1;
  }

  const DisplayEnvironment displayEnv = ProcessDisplayEnvironment();
  const std::unique_ptr<X11WindowSystem> windows = OpenDisplay(displayEnv);
  if (!windows) return 1;
  ToolkitApplication toolkit(argc, argv);
  QApplication& app = toolkit.app;

  // Other programs' windows are placed the way the session's entry of the table places them.
  const WindowSystemBackend& chosen =
      ChooseWindowSystem(SessionFacts{displayEnv, SessionBusHasName, ProcessVariable}, windowSystemOption.backend,
                         WindowSystems());
  Notices notices;
  const NoticeSink tell = notices.Sink();
  const std::string placementNote = CheckDisplay(displayEnv, true, chosen.x11WindowsOnly).note;
  if (!placementNote.empty()) tell({NoticeTopic::WindowSystem, placementNote});
  SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  UseFaceForApplication(ToQString(texts::kDefaultFontFace));
  ConnectX11Layer(*windows);

  PosixFiles files;
  const std::unique_ptr<X11InstanceGuard> guard = OpenGuard(displayEnv, tell);
  const bool anotherInstance = guard && !guard->Held();
  std::vector<UserOffer> offers;
  const std::unique_ptr<WindowSystem> made =
      MakePlacing(chosen, *windows, layout, tell, anotherInstance, FindOutputOption(argc, argv), offers);
  // The window system the rules place windows through; the program's own windows are X11's.
  WindowSystem& placing = made ? *made : *windows;
  g_placing = &placing;
  // The handle, in the window system the rules use, of one of the program's X11 windows.
  const auto handleOfOwn = [&](QWidget& w) { return placing.HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); };
  IniProfileStore profile(files, windowsDir + kProfileFileName);

  Form1Window window(TwipsPerPixelOf());
  QtMessageBoxes boxes(&window);
  WarnFromTheStart(profile, boxes, anotherInstance);
  TrayIcon tray(ProgramIcon());
  QtTaskbarButton taskbar(*windows, window);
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
                       [&] { return guard ? placing.HandleOfX11Window(guard->RunningMainWindow()) : WindowHandle{0}; },
                       [&](QWidget&, bool show) { taskbar.Set(show); },
                       handleOfOwn,
                       [] { ExitNow(); }};
  services.askRunningInstanceToRestore = [&] { return guard && guard->AskRunningInstanceToRestore(); };
  services.notices = &notices.board;
  services.tell = tell;
  DesktopServices desktop(*windows);
  desktop.AddTo(services);
  MainController controller(std::move(services), window);
  ScheduleOffers(offers, window, boxes);
  notices.controller = &controller;

  const std::unique_ptr<QSocketNotifier> signalWatch = EndFromOutsideWhenAsked(app, *windows, controller, endingSignals);
  const std::unique_ptr<QSocketNotifier> guardWatch = FollowGuard(guard.get(), window, controller, tell);

  controller.TidyUpOnWindowEvents();
  const X11EventPump pump(app, *windows,
                          {.quickMove = [&] { return controller.State().QuickMove; },
                           .foreground = [&] { return placing.GetForegroundWindow(); },
                           .foregroundSeen = [&] { return controller.ForegroundSeen(); }});
  WaitUntilReady(placing);
  placing.SetChangeHandler([&] { controller.WindowEventsRead(); });
  if (!controller.Start()) ExitNow();
  // Events that came with the replies of the load step's questions.
  if (guard) guard->ReadEvents();
  app.exec();
  // The event loop ends only when the session quits the program.
  controller.EndFromOutside(false);
  ExitNow();
}
