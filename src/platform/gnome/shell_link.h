// The program's end of its GNOME Shell extension: owns the program's name on the session bus,
// follows the extension's name, takes its signals and makes its calls.
//
// The extension answers only the owner of the program's name and sends its signals to that
// owner alone; the link, for its part, takes signals only from the owner of the extension's name
// and checks every message's signature before it reads it. Window data are outside input: they
// reach the program only as typed D-Bus arguments.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/window_system.h"

namespace tarvik {

// The extension's id of a window: given once in a Shell's life, 0 is none.
using ShellWindowId = std::uint64_t;

struct ShellWindow {
  ShellWindowId id = 0;
  std::uint32_t xid = 0;  // the X id of an XWayland window, 0 for a Wayland window
  Text title;
  Text className;
  std::optional<std::uint32_t> pid;
  Rect frame;
  bool minimized = false;
  bool maximized = false;
};

struct ShellLinkEvents {
  // The extension is there (again): the windows, the focus and the primary monitor it reports
  // are all there is; every change comes afterwards.
  std::function<void(std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary)> synced;
  std::function<void(const ShellWindow&)> created;
  std::function<void(ShellWindowId)> closed;
  std::function<void(ShellWindowId)> focus;
  std::function<void(ShellWindowId, const Text&)> title;
  std::function<void(ShellWindowId, const Text&)> className;
  std::function<void(ShellWindowId, const Rect&)> geometry;
  std::function<void(ShellWindowId, bool minimized, bool maximized)> state;
  std::function<void(const Rect&)> primary;
  // The extension has left the bus (disabled, or the Shell ended): what it said no longer holds.
  std::function<void()> lost;
};

class ShellLink : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kProgramName = "org.example.Tarvik32";
  static constexpr const char* kServiceName = "org.example.Tarvik32.Shell";
  static constexpr const char* kServicePath = "/org/example/Tarvik32/Shell";
  static constexpr const char* kServiceInterface = "org.example.Tarvik32.Shell";
  // The extension's two forms, each under a uuid of its own (both are installed): GNOME Shell
  // 43 and 44 load the first, 45 and later the second.
  static constexpr const char* kLegacyExtensionUuid = "tarvik32@example.org";
  static constexpr const char* kModuleExtensionUuid = "tarvik32-gnome45@example.org";
  static constexpr int kFirstModuleShell = 45;
  // The uuid of the form that GNOME Shell `major` loads; the newer form's when it is unknown.
  static const char* ExtensionUuidFor(std::optional<int> major);

  enum class StartResult { Ok, NoBus, NameTaken };
  enum class Installed { Yes, No, Unknown };

  // On the session bus, or on the bus at `busAddress` when it is given.
  explicit ShellLink(ShellLinkEvents events, const std::string& busAddress = {});
  ~ShellLink() override;
  ShellLink(const ShellLink&) = delete;
  ShellLink& operator=(const ShellLink&) = delete;

  // Takes the program's name and starts following the extension; when the extension is on the
  // bus already, the link is synced before this returns.
  StartResult Start();
  // The extension is there and the link holds its state.
  bool Synced() const { return synced_; }

  // Requests that need no answer: sent, and the link goes on.
  void MoveResizeFrame(ShellWindowId id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void Activate(ShellWindowId id);
  // Requests whose answer the caller needs: they wait for it (briefly). nullopt when the
  // extension did not answer.
  std::optional<Rect> Restore(ShellWindowId id);
  std::optional<Point> Pointer();

  // The running GNOME Shell's major version (its ShellVersion); nullopt without an answer.
  std::optional<int> ShellMajorVersion() const;
  // The uuid of the extension's form that the running Shell loads.
  std::string ExtensionUuid() const { return ExtensionUuidFor(ShellMajorVersion()); }

  // Whether GNOME Shell knows the extension (installed, enabled or not); Unknown without a
  // Shell that answers.
  Installed ExtensionInstalled() const;

  // Messages handled so far (signals and the answers that sync the link).
  std::uint64_t MessagesHandled() const { return messages_; }

 private slots:
  void OnSignal(const QDBusMessage& message);
  void OnServiceOwner(const QString& service, const QString& oldOwner, const QString& newOwner);

 private:
  void Sync(const QString& owner);
  void Lose();
  QDBusMessage Call(const char* method, const QList<QVariant>& args) const;

  ShellLinkEvents events_;
  QString connectionName_;  // a connection of its own (a bus address given), else empty
  QDBusConnection bus_;
  QString owner_;  // the extension's unique name, empty while it is not there
  bool synced_ = false;
  std::uint64_t messages_ = 0;
};

}  // namespace tarvik
