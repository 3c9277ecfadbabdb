// The program's end of its GNOME Shell extension: owns the program's name on the session bus,
// follows the extension's name, takes its signals and makes its calls.
//
// On the session bus the extension answers one call, Connect, and that only for the owner of the
// program's name that runs the program's own file; its answer is the address of a socket of its
// own, over which the link and the extension then talk peer to peer: the windows' data never
// cross the session bus, where any process of the session could watch them. The link, for its
// part, takes the extension's name for the extension only when GNOME Shell's own connection (the
// owner of org.gnome.Shell) holds it, and checks every message's signature before it reads it.
// Window data are outside input: they reach the program only as typed D-Bus arguments.
//
// No call waits on the program's thread: a Shell that is busy or hangs leaves the program's
// windows answering. The sync, the pointer and the restore are asked without blocking; the
// pointer is answered from the latest reply.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports/window_system.h"
#include "platform/gnome/extension_advice.h"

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
  // The extension's name is held by a connection that is not GNOME Shell's: said in words
  // (DescribeNameOwner), and nothing of it is taken.
  std::function<void(const std::string& holder)> impostor;
  // The extension's name came, but its state could not be had (no answer in time, an error, or
  // answers of another make): it counts as not there.
  std::function<void()> unanswered;
  // The extension turned this program away, in its own words (it serves the program installed
  // beside it, and this is another file): it counts as not there.
  std::function<void(const std::string& why)> refused;
  // GNOME Shell (the one of the last sync) says its screen shield went down.
  std::function<void()> unlocked;
};

class ShellLink : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kProgramName = "org.example.Tarvik32";
  static constexpr const char* kServiceName = "org.example.Tarvik32.Shell";
  static constexpr const char* kServicePath = "/org/example/Tarvik32/Shell";
  static constexpr const char* kServiceInterface = "org.example.Tarvik32.Shell";
  // The extension's one interface on the session bus: Connect() -> (s address).
  static constexpr const char* kHandshakeInterface = "org.example.Tarvik32.Shell.Handshake";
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
  // bus already, the sync is asked for, and `synced` comes once it is answered.
  StartResult Start();
  // The extension is there and the link holds its state.
  bool Synced() const { return synced_; }
  // The extension is on the bus and its state has been asked for, not answered yet.
  bool Syncing() const { return syncing_; }
  // GNOME Shell's unique bus name at the last sync: the same one names the same Shell process,
  // whose windows keep their ids.
  const QString& ShellOwner() const { return shellOwner_; }
  // Who holds the program's name, in words, after Start() said NameTaken.
  const std::string& NameHolder() const { return nameHolder_; }

  // Requests that need no answer: sent, and the link goes on.
  void MoveResizeFrame(ShellWindowId id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void Activate(ShellWindowId id);
  // Whether the extension keeps new windows unseen as they are shown until ShowHeld (or a short
  // bound); and that the program has decided on window `id`.
  void HoldNewWindows(bool on, int milliseconds);
  void ShowHeld(ShellWindowId id);
  // Whether MoveResizeFrame and ShowHeld go on the answer socket, which the extension took after
  // the sync, rather than as calls (an extension that cannot take it gets calls).
  bool AnswersOnTheirOwnSocket() const { return answers_ >= 0; }
  // Leaves the minimised and maximised states; `done` gets the frame the window has then, or
  // nullopt when the extension did not answer (in time) or the window has gone. Called from the
  // event loop, never from within this call.
  void Restore(ShellWindowId id, std::function<void(std::optional<Rect>)> done);
  // Where the extension last said the pointer is, asking it again (one question at a time);
  // nullopt until it has answered.
  std::optional<Point> Pointer();

  // The running GNOME Shell's major version (its ShellVersion); nullopt without an answer.
  std::optional<int> ShellMajorVersion() const;
  // The uuid of the extension's form that the running Shell loads.
  std::string ExtensionUuid() const { return ExtensionUuidFor(ShellMajorVersion()); }

  // Asks the GNOME Shell of the last sync, at its own connection, whether its screen shield is
  // up; `done` gets false when it does not say. Called from the event loop.
  void AskScreenLocked(std::function<void(bool)> done);

  // Whether GNOME Shell knows the extension (installed, enabled or not); Unknown without a
  // Shell that answers.
  Installed ExtensionInstalled() const;
  // What GNOME Shell says of the extension's form it loads: whether it knows it, its state and
  // the text of its error.
  ShellExtensionReport ExtensionReport() const;
  // Asks GNOME Shell to enable that form (EnableExtension, which may ask the user itself);
  // false when the Shell refused or did not answer.
  bool EnableExtension() const;

  // The bus the link is on.
  const QDBusConnection& Bus() const { return bus_; }

  // Messages handled so far (signals and the answers that sync the link).
  std::uint64_t MessagesHandled() const { return messages_; }

 private slots:
  void OnSignal(const QDBusMessage& message);
  void OnServiceOwner(const QString& service, const QString& oldOwner, const QString& newOwner);
  void OnScreenShield(const QDBusMessage& message);

 private:
  void Sync(const QString& owner);
  void OpenPeer(const QString& address, int generation);
  void Synced(int generation);
  void Lose();
  void ClosePeer();
  void OpenAnswers(int generation);
  void CloseAnswers();
  // Sends a move or ShowHeld on the answer socket; false when it is not open (or broke now).
  bool SendAnswer(std::uint32_t kind, ShellWindowId id, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
  void Handle(const QDBusMessage& message);
  QDBusPendingCall CallAsync(const char* method, const QList<QVariant>& args) const;

  ShellLinkEvents events_;
  QString connectionName_;  // a connection of its own (a bus address given), else empty
  QDBusConnection bus_;
  QString owner_;  // the extension's unique name, empty while it is not there
  // The connection of the program's own to the extension, and its name among Qt's connections.
  QString peerName_;
  QDBusConnection peer_;
  QString shellOwner_;
  std::string nameHolder_;
  bool synced_ = false;
  bool syncing_ = false;
  int generation_ = 0;  // counts the extension's comings and goings: late answers are told apart
  // The answers to the sync's three questions, as they come.
  std::optional<QDBusMessage> windowsReply_, focusReply_, primaryReply_;
  // The extension's signals that came while the sync was asked, handled after it in their order.
  std::vector<QDBusMessage> held_;
  std::optional<Point> pointer_;
  bool pointerAsked_ = false;
  std::uint64_t messages_ = 0;
  // The program's end of the answer socket once the extension has taken the other; -1 before.
  int answers_ = -1;
};

}  // namespace tarvik
