// The GNOME layer against other clients on a bus of its own: a GNOME Shell that is busy (it
// answers late or never) must not hold the program's thread, and names of the program's held by
// other processes are named to the user and not trusted. The fake Shell is a second connection
// to the bus that answers from a thread of its own, as another process would, and hands the
// program a socket of its own to talk over, as the extension does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_window_system.h"
#include "platform/gnome/gnome_window_system.h"
#include "resources/texts.h"
#include "support/child_process.h"
#include "support/wait.h"

namespace tarvik {
namespace {

using namespace std::chrono_literals;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
};
struct WindowRecord {
  qulonglong id = 0;
  uint xid = 0;
  QString title, className;
  uint pid = 0;
  Frame frame;
  bool minimized = false, maximized = false;
};

}  // namespace
}  // namespace tarvik

Q_DECLARE_METATYPE(tarvik::Frame)
Q_DECLARE_METATYPE(tarvik::WindowRecord)

namespace tarvik {
namespace {

QDBusArgument& operator<<(QDBusArgument& a, const Frame& f) {
  a.beginStructure();
  a << f.x << f.y << f.width << f.height;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Frame& f) {
  a.beginStructure();
  a >> f.x >> f.y >> f.width >> f.height;
  a.endStructure();
  return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const WindowRecord& w) {
  a.beginStructure();
  a << w.id << w.xid << w.title << w.className << w.pid << w.frame << w.minimized << w.maximized;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WindowRecord& w) {
  a.beginStructure();
  a >> w.id >> w.xid >> w.title >> w.className >> w.pid >> w.frame >> w.minimized >> w.maximized;
  a.endStructure();
  return a;
}

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "shell_link_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<Frame>();
  qDBusRegisterMetaType<WindowRecord>();
  qDBusRegisterMetaType<QList<WindowRecord>>();
  return app;
}

// A bus daemon of the test's own.
class PrivateBus {
 public:
  PrivateBus() : address_("unix:path=" + dir_.path() + "/bus") {
    App();
    daemon_ = testing::ChildProcess({"dbus-daemon", "--session", "--nofork", "--address=" + address_});
    testing::WaitUntil([&] { return std::filesystem::exists(dir_.path() + "/bus"); }, 10s);
  }
  const std::string& address() const { return address_; }
  std::map<std::string, std::string> env() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }

 private:
  testing::TempDir dir_;
  std::string address_;
  testing::ChildProcess daemon_;
};

// What the fake screen shield's GetActive answers.
std::atomic<bool>& ScreenLocked() {
  static std::atomic<bool> locked{false};
  return locked;
}
// How often it was asked.
std::atomic<int>& ScreenLockAsked() {
  static std::atomic<int> asked{0};
  return asked;
}

// GNOME Shell with the extension as the program sees it: one window, minimised, the focus on it
// and a primary monitor. What it answers is chosen by the test; what it does not answer stays
// unanswered for as long as it lives.
class FakeShell : public QDBusVirtualObject {
 public:
  struct Answers {
    bool sync = true;        // GetWindows, GetFocus, GetPrimaryMonitor
    bool pointer = true;     // GetPointer
    bool restore = true;     // Restore
  };
  explicit FakeShell(Answers answers, std::function<QString()> address = {})
      : answers_(answers), address_(std::move(address)) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString member = message.member();
    const bool sync = member == QLatin1String("GetWindows") || member == QLatin1String("GetFocus") ||
                      member == QLatin1String("GetPrimaryMonitor");
    if ((sync && !answers_.sync) || (member == QLatin1String("GetPointer") && !answers_.pointer) ||
        (member == QLatin1String("Restore") && !answers_.restore)) {
      message.setDelayedReply(true);
      return true;
    }
    if (member == QLatin1String("Connect")) {
      connection.send(message.createReply(QVariant(address_())));
    } else if (member == QLatin1String("GetActive")) {
      connection.send(message.createReply(QVariant(ScreenLocked().load())));
      ++ScreenLockAsked();
    } else if (member == QLatin1String("GetWindows")) {
      WindowRecord w{7, 0, QStringLiteral("Busy window"), QStringLiteral("busy.Busy"), 0, Frame{10, 10, 300, 200}, true, false};
      connection.send(message.createReply(QVariant::fromValue(QList<WindowRecord>{w})));
    } else if (member == QLatin1String("GetFocus")) {
      connection.send(message.createReply(QVariant::fromValue(qulonglong{7})));
    } else if (member == QLatin1String("GetPrimaryMonitor")) {
      connection.send(message.createReply(QVariant::fromValue(Frame{0, 0, 1280, 800})));
    } else if (member == QLatin1String("GetPointer")) {
      connection.send(message.createReply(QVariantList{5, 6}));
    } else if (member == QLatin1String("Restore")) {
      connection.send(message.createReply(QVariantList{true, QVariant::fromValue(Frame{10, 10, 300, 200})}));
    } else {
      connection.send(message.createReply(QVariant(true)));
    }
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

 private:
  Answers answers_;
  std::function<QString()> address_;
};

// The fake Shell on a connection and in a thread of its own, owning `names`.
class ShellInThread {
 public:
  ShellInThread(const std::string& address, FakeShell::Answers answers, const QStringList& names) {
    // What is made through the anchor lives in the thread.
    anchor_.moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        &anchor_,
        [=, this] {
          QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("fake-shell"));
          // The program's own socket: the window service is served on the connections it takes.
          server_ = std::make_unique<QDBusServer>(QStringLiteral("unix:path=") + QString::fromStdString(dir_.path()) +
                                                  QStringLiteral("/shell-socket"));
          shell_ = std::make_unique<FakeShell>(answers);
          QObject::connect(server_.get(), &QDBusServer::newConnection, &anchor_, [this](const QDBusConnection& c) {
            QDBusConnection(c).registerVirtualObject(QStringLiteral("/org/example/Tarvik32/Shell"), shell_.get());
          });
          handshake_ = std::make_unique<FakeShell>(answers, [this] { return server_->address(); });
          bus.registerVirtualObject(QStringLiteral("/org/example/Tarvik32/Shell"), handshake_.get());
          saver_ = std::make_unique<FakeShell>(answers);
          bus.registerVirtualObject(QStringLiteral("/org/gnome/ScreenSaver"), saver_.get());
          for (const QString& name : names) bus.registerService(name);
          ready_ = true;
        },
        Qt::BlockingQueuedConnection);
  }
  ~ShellInThread() {
    QMetaObject::invokeMethod(
        &anchor_,
        [this] {
          server_.reset();
          shell_.reset();
          handshake_.reset();
          saver_.reset();
          QDBusConnection::disconnectFromBus(QStringLiteral("fake-shell"));
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  bool ready() const { return ready_; }
  // Runs `what` with the fake's connection, in its thread, and waits for it.
  void OnBus(const std::function<void(QDBusConnection&)>& what) {
    QMetaObject::invokeMethod(
        &anchor_,
        [&] {
          QDBusConnection bus(QStringLiteral("fake-shell"));
          what(bus);
        },
        Qt::BlockingQueuedConnection);
  }

 private:
  testing::TempDir dir_;
  QThread thread_;
  QObject anchor_;
  std::unique_ptr<QDBusServer> server_;
  std::unique_ptr<FakeShell> handshake_;  // on the bus
  std::unique_ptr<FakeShell> shell_;      // on the program's socket
  std::unique_ptr<FakeShell> saver_;  // the screen shield's object
  bool ready_ = false;
};

// Another process on the bus that holds a name, and what it was asked.
class NameHolder {
 public:
  NameHolder(const PrivateBus& bus, const std::string& name)
      : log_(dir_.path() + "/holder.log"), process_({TARVIK_BUS_NAME_HOLDER, name}, bus.env(), {}, log_) {}
  bool Holding() {
    return testing::WaitUntil([&] { return Output().find("holding") != std::string::npos; }, 10s) && process_.Running();
  }
  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  pid_t pid() const { return process_.pid(); }

 private:
  testing::TempDir dir_;
  std::string log_;
  testing::ChildProcess process_;
};

struct Program {
  explicit Program(const PrivateBus& bus) {
    App();
    windows = std::make_unique<GnomeWindowSystem>(
        fallback, [this](const Notice& n) { told.push_back(n.line); }, bus.address());
  }
  template <class Predicate>
  bool Until(Predicate done, std::chrono::milliseconds timeout = 10s) {
    return testing::WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        timeout);
  }
  bool Told(const std::string& part) const {
    for (const std::string& line : told) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  testing::FakeWindowSystem fallback;
  std::unique_ptr<GnomeWindowSystem> windows;
  std::vector<std::string> told;
};

// The longest the program's thread went without handling a timer that wants it every 10 ms,
// while `work` runs on it for `length`.
template <class Work>
std::int64_t LongestStall(Work work, std::chrono::milliseconds length) {
  QElapsedTimer since;
  std::int64_t longest = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    longest = std::max<std::int64_t>(longest, since.restart());
  });
  beat.start(10);
  since.start();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < length.count()) {
    work();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return std::max<std::int64_t>(longest, since.elapsed());
}

// A Shell that takes its time or does not answer at all: the sync, the pointer and a restore
// leave the program's thread free; what is not answered in time counts as not there.
TEST(ShellOnItsOwnBus, ABusyShellHoldsNothing) {
  struct Case {
    const char* what;
    FakeShell::Answers answers;
  };
  for (const Case& c : {Case{"answers the sync only", {true, false, false}}, Case{"answers nothing", {false, false, false}}}) {
    SCOPED_TRACE(c.what);
    PrivateBus bus;
    ShellInThread shell(bus.address(), c.answers,
                        {QStringLiteral("org.gnome.Shell"), QStringLiteral("org.example.Tarvik32.Shell")});
    ASSERT_TRUE(shell.ready());
    Program p(bus);
    QElapsedTimer start;
    start.start();
    p.windows->Start();
    EXPECT_LT(start.elapsed(), 500) << "Start() waited for the Shell";
    if (c.answers.sync) {
      ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive(); }));
      const WindowHandle w = p.windows->GetForegroundWindow();
      ASSERT_NE(w, 0u);
      ASSERT_TRUE(p.windows->IsIconic(w));
      // The screen-saver corner asks for the pointer on every cycle; a restore waits for the Shell.
      const std::int64_t stall = LongestStall(
          [&] {
            p.windows->GetCursorPos();
            p.windows->ShowWindow(w, ShowCommand::Normal);
          },
          3000ms);
      EXPECT_LT(stall, 300) << "ms without an event handled";
    } else {
      const std::int64_t stall = LongestStall([&] { p.windows->GetCursorPos(); }, 3000ms);
      EXPECT_LT(stall, 300) << "ms without an event handled";
      EXPECT_FALSE(p.windows->ExtensionActive());
      EXPECT_TRUE(p.Told("GNOME Shell extension")) << (p.told.empty() ? "" : p.told.front());
    }
  }
}

// The program's bus names held by others: the extension's name held by a process that is not
// GNOME Shell is not asked anything, and the program's own name taken before the start; each is
// said with the process that holds it.
TEST(ShellOnItsOwnBus, NamesHeldByOthersAreNamedAndNotTrusted) {
  {
    PrivateBus bus;
    ShellInThread shell(bus.address(), {}, {QStringLiteral("org.gnome.Shell")});
    ASSERT_TRUE(shell.ready());
    NameHolder impostor(bus, "org.example.Tarvik32.Shell");
    ASSERT_TRUE(impostor.Holding());
    Program p(bus);
    p.windows->Start();
    EXPECT_TRUE(p.Until([&] { return p.Told("is not GNOME Shell: process " + std::to_string(impostor.pid())); }))
        << (p.told.empty() ? "" : p.told.front());
    EXPECT_FALSE(p.Until([&] { return p.windows->ExtensionActive(); }, 1000ms));
    EXPECT_EQ(impostor.Output().find("call"), std::string::npos) << impostor.Output();
  }
  {
    PrivateBus bus;
    NameHolder squatter(bus, "org.example.Tarvik32");
    ASSERT_TRUE(squatter.Holding());
    Program p(bus);
    p.windows->Start();
    EXPECT_TRUE(p.Told(texts::kGnomeNameTakenBefore + std::string("process ") + std::to_string(squatter.pid())))
        << (p.told.empty() ? "" : p.told.front());
  }
}

// GNOME Shell 43 disables the extension while the screen is locked and enables it again at the
// unlock: that is not worth a word to the user. An extension that goes while the screen is not
// locked, or stays away after the unlock, is told of.
TEST(ShellOnItsOwnBus, TheLockScreenIsNotWorthAWord) {
  PrivateBus bus;
  ShellInThread shell(bus.address(), {},
                      {QStringLiteral("org.gnome.Shell"), QStringLiteral("org.example.Tarvik32.Shell")});
  ASSERT_TRUE(shell.ready());
  Program p(bus);
  p.windows->Start();
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive(); }));
  const WindowHandle w = p.windows->GetForegroundWindow();
  ASSERT_NE(w, 0u);
  const auto extension = [&](bool there) {
    shell.OnBus([&](QDBusConnection& c) {
      if (there) {
        c.registerService(QStringLiteral("org.example.Tarvik32.Shell"));
      } else {
        c.unregisterService(QStringLiteral("org.example.Tarvik32.Shell"));
      }
    });
  };
  const auto unlock = [&] {
    ScreenLocked() = false;
    shell.OnBus([](QDBusConnection& c) {
      QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/gnome/ScreenSaver"),
                                                        QStringLiteral("org.gnome.ScreenSaver"),
                                                        QStringLiteral("ActiveChanged"));
      changed << false;
      c.send(changed);
    });
  };

  // Locked and unlocked, the extension back at once.
  ScreenLocked() = true;
  int asked = ScreenLockAsked();
  extension(false);
  ASSERT_TRUE(p.Until([&] { return !p.windows->ExtensionActive() && ScreenLockAsked() > asked; }));
  EXPECT_TRUE(p.windows->IsWindow(w));
  unlock();
  extension(true);
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive(); }));
  EXPECT_FALSE(p.Until([&] { return !p.told.empty(); }, 4000ms)) << p.told.front();
  EXPECT_EQ(p.windows->GetForegroundWindow(), w);

  // Locked, and still away after the unlock: told once it is clear.
  ScreenLocked() = true;
  asked = ScreenLockAsked();
  extension(false);
  ASSERT_TRUE(p.Until([&] { return !p.windows->ExtensionActive() && ScreenLockAsked() > asked; }));
  EXPECT_FALSE(p.Until([&] { return !p.told.empty(); }, 1000ms)) << p.told.front();
  unlock();
  EXPECT_TRUE(p.Until([&] { return p.Told(texts::kGnomeExtensionGone); }, 6000ms));
  extension(true);
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive(); }));
  p.told.clear();

  // Gone while the screen is not locked: told at once.
  extension(false);
  EXPECT_TRUE(p.Until([&] { return p.Told(texts::kGnomeExtensionGone); }, 2000ms));
}

}  // namespace
}  // namespace tarvik
