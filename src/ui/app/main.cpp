// Tarvik 32: the process does nothing but load and show the main window.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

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

// How long the events of one burst are let come before they are read.
constexpr int kEventBurstMs = 8;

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

}  // namespace

int main(int argc, char** argv) {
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
  controller.TidyUpOnWindowEvents();
  // Events are read when the connection has some; before the loop sleeps, those that came along
  // with a reply (they never make the connection readable) are handled too, which needs no
  // system call. The controller is told of every event handled since it was last told, wherever
  // it was read, until no more come.
  std::uint64_t eventsTold = 0;
  const auto tellEvents = [&] {
    for (;;) {
      windows->BeginTick();
      if (windows->EventsHandled() == eventsTold) return;
      eventsTold = windows->EventsHandled();
      controller.WindowEventsRead();
    }
  };
  // Events come in bursts (a window created, framed, mapped, activated, moved): they are read a
  // few milliseconds after the first of a burst, all at once, which spares a wake-up for each.
  QTimer eventBurst;
  eventBurst.setSingleShot(true);
  eventBurst.setTimerType(Qt::PreciseTimer);
  QObject::connect(&connectionWatch, &QSocketNotifier::activated, [&] {
    connectionWatch.setEnabled(false);
    eventBurst.start(kEventBurstMs);
  });
  QObject::connect(&eventBurst, &QTimer::timeout, [&] {
    // Watched again before the controller is told: what it does may wait in a loop of its own
    // (the hourly chime), during which events must go on being read.
    connectionWatch.setEnabled(true);
    windows->ReadEvents();
    tellEvents();
  });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, tellEvents);
  if (!controller.Start()) ExitNow();
  return app.exec();
}
