// A program with one top-level window on the Wayland platform, for tests that need each window in
// a client process of its own.
//
//   tarvik_wayland_window TITLE WIDTH HEIGHT [TITLE_FILE]
//
// The window's title becomes the content of TITLE_FILE whenever that file appears or changes, so
// a test can change it late. SIGUSR1 asks the compositor to maximise the window, SIGUSR2 to
// minimise it. The window is painted grey; it lives until it is ended by SIGTERM.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <csignal>
#include <cstdlib>

namespace {

class Window : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(QPoint(0, 0), size()), QColor(0xc0, 0xc0, 0xc0));
  }
};

volatile std::sig_atomic_t g_asked = 0;
void Ask(int signal) { g_asked = signal; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  QGuiApplication app(argc, argv);
  Window window;
  window.setTitle(QString::fromUtf8(argv[1]));
  window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
  std::signal(SIGUSR1, Ask);
  std::signal(SIGUSR2, Ask);
  window.show();
  QTimer watch;
  const QString titleFile = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int asked = g_asked;
    g_asked = 0;
    if (asked == SIGUSR1) window.showMaximized();
    if (asked == SIGUSR2) window.showMinimized();
    if (!titleFile.isEmpty()) {
      QFile f(titleFile);
      if (!f.open(QIODevice::ReadOnly)) return;
      const QString title = QString::fromUtf8(f.readAll());
      if (title != window.title()) window.setTitle(title);
    }
  });
  watch.start(20);
  return app.exec();
}
