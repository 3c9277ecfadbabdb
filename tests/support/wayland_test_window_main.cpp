// A program with one top-level Wayland window, for tests on Wayland compositors: one process per
// window, as on X11.
//
//   tarvik_wayland_test_window TITLE [WIDTH HEIGHT]
//
// Runs on the compositor of WAYLAND_DISPLAY. Prints "shown" once the window is exposed, and
// "painted MONOTONIC_US REALTIME_US" (the time on both clocks) once the compositor has presented
// its first frame (its first frame callback). Takes commands, one a line, on standard input (or
// the descriptor TARVIK_COMMAND_FD names):
//   title TEXT    sets the window's title
//   maximize      asks to be maximised
//   minimize      asks to be minimised
//   resize W H    sizes itself, as a program may do on its own
// and prints "ok" after each. Lives until it is ended by a signal or its input ends.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QResizeEvent>
#include <QSocketNotifier>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

class TestWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x30, 0x80, 0xc0)); }
  void exposeEvent(QExposeEvent* event) override {
    QRasterWindow::exposeEvent(event);
    if (isExposed() && !told_) {
      told_ = true;
      std::puts("shown");
      std::fflush(stdout);
      // The first frame has been committed with a frame callback: the update asked for now is
      // delivered once the compositor has presented that frame.
      waitingForPresent_ = true;
      requestUpdate();
    }
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && waitingForPresent_) {
      waitingForPresent_ = false;
      timespec mono{}, real{};
      clock_gettime(CLOCK_MONOTONIC, &mono);
      clock_gettime(CLOCK_REALTIME, &real);
      std::printf("painted %lld %lld\n", static_cast<long long>(mono.tv_sec) * 1000000 + mono.tv_nsec / 1000,
                  static_cast<long long>(real.tv_sec) * 1000000 + real.tv_nsec / 1000);
      std::fflush(stdout);
    }
    return QRasterWindow::event(event);
  }
  // Every size the compositor gives the window, so that a test sees it resized from outside.
  void resizeEvent(QResizeEvent* event) override {
    QRasterWindow::resizeEvent(event);
    std::printf("size %d %d\n", event->size().width(), event->size().height());
    std::fflush(stdout);
  }

 private:
  bool told_ = false;
  bool waitingForPresent_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "wayland");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return 2;
  TestWindow window;
  window.setTitle(args[0]);
  window.resize(args.size() >= 3 ? args[1].toInt() : 300, args.size() >= 3 ? args[2].toInt() : 200);
  window.show();

  const int commands = qEnvironmentVariableIsSet("TARVIK_COMMAND_FD") ? qEnvironmentVariableIntValue("TARVIK_COMMAND_FD")
                                                                      : STDIN_FILENO;
  QSocketNotifier input(commands, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t n = ::read(commands, buffer, sizeof buffer);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const QString line = QString::fromUtf8(pending.data(), static_cast<qsizetype>(end));
      pending.erase(0, end + 1);
      if (line.startsWith(QLatin1String("title "))) window.setTitle(line.mid(6));
      else if (line == QLatin1String("maximize")) window.showMaximized();
      else if (line == QLatin1String("minimize")) window.showMinimized();
      else if (line.startsWith(QLatin1String("resize "))) {
        const QStringList size = line.mid(7).split(QLatin1Char(' '));
        if (size.size() == 2) window.resize(size[0].toInt(), size[1].toInt());
      }
      std::puts("ok");
      std::fflush(stdout);
    }
  });
  return app.exec();
}
