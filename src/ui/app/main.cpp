// Tarvik 32: the process does nothing but load and show the main window.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "platform/ending_signals.h"
#include "platform/posix_files.h"
#include "platform/program_paths.h"
#include "platform/instance_lock.h"
#include "platform/qt_japanese.h"
#include "platform/qt_message_boxes.h"
#include "platform/qt_text.h"
#include "platform/qt_tray_icon.h"
#include "platform/x11/x11_window_system.h"
#include "settings/ini_profile_store.h"
#include "ui/app/main_controller.h"
#include "ui/dialogs/twips.h"
#include "ui/main/program_icon.h"

using namespace tarvik;

namespace {

// Ends the process at once: every file the program writes is already complete on the disk.
[[noreturn]] void ExitNow() {
  std::fflush(nullptr);
  ::_exit(0);
}

// The command line as one text, the program's own name left out.
Text CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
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
    const auto id = static_cast<WindowHandle>(window_.winId());
    if (window_.isVisible()) {
      windows_.SetSkipTaskbar(id, !show_);
    } else {
      windows_.SetSkipTaskbarBeforeMap(id, !show_);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && !show_) {
      windows_.SetSkipTaskbarBeforeMap(static_cast<WindowHandle>(window_.winId()), true);
    }
    return false;
  }

 private:
  X11WindowSystem& windows_;
  QWidget& window_;
  bool show_ = true;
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
  // The program places windows in X11 pixels; its own windows are laid out in them too.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvik32"));
  QApplication::setQuitOnLastWindowClosed(false);
  InstallJapaneseQtTranslation(app);
  SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));

  std::unique_ptr<X11WindowSystem> windows = X11WindowSystem::Open();
  if (!windows) {
    std::fprintf(stderr, "tarvik32: cannot connect to the X display\n");
    return 1;
  }
  windows->SetConnectionLostHandler([] { ExitNow(); });
  // The event loop tells when the layer's connection has events, so ticks need not ask.
  windows->SetEventLoopWatchesConnection(true);
  QSocketNotifier connectionWatch(windows->ConnectionFd(), QSocketNotifier::Read);
  QObject::connect(&connectionWatch, &QSocketNotifier::activated, [&] { windows->ReadEvents(); });

  PosixFiles files;
  const std::string windowsDir = WindowsDirectory();
  IniProfileStore profile(files, windowsDir + "WIN.INI");
  InstanceLock lock = InstanceLock::Acquire(QGuiApplication::platformName() == QLatin1String("xcb")
                                                ? qEnvironmentVariable("DISPLAY").toStdString()
                                                : std::string());

  Form1Window window(TwipsPerPixelOf());
  QtMessageBoxes boxes(&window);
  TrayIcon tray(ProgramIcon());
  TaskbarButton taskbar(*windows, window);

  AppServices services{*windows,
                       files,
                       profile,
                       boxes,
                       tray,
                       ProgramDirectory(),
                       windowsDir,
                       CommandLineOf(argc, argv),
                       [&] { return !lock.Held(); },
                       [&](QWidget&, bool show) { taskbar.Set(show); },
                       [](QWidget& w) { return static_cast<WindowHandle>(w.winId()); },
                       [] { ExitNow(); }};
  MainController controller(std::move(services), window);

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

  if (!controller.Start()) ExitNow();
  app.exec();
  // The event loop ends only when the session quits the program.
  controller.EndFromOutside(false);
  ExitNow();
}
