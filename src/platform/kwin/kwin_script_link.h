// The program's end of the window script it runs in KWin: loads the script over the session
// bus, takes the script's reports and hands it the program's requests.
//
// The script says hello at the program's bus name (org.example.Tarvik32 /KWinScript) and is
// answered with the program's unique name, to which it sends every window and change from then
// on; only calls from KWin's own bus connection are taken, whatever else is on the bus. Every
// argument is a string that the link checks before anything of it is used. The program's
// requests go back as the answer to the script's "Requests" call, which carries the token of the
// latest hello and which the link holds until it has a request (or a few seconds have passed).
// The link runs only the script it loaded itself. When the script cannot run (KWin refuses it,
// the bus is down, KWin ended, another process holds the program's name) the link says so once
// through `warn`; when KWin comes back it loads the script again.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "core/notice.h"
#include "ports/window_system.h"

namespace tarvik {

// A window as the script reports it.
struct KWinWindowReport {
  std::string id;  // KWin's own id of the window, for as long as it lives
  Text caption;
  Text resourceClass;
  Text resourceName;
  std::optional<std::uint32_t> pid;
  std::uint32_t x11Id = 0;  // the X id of an XWayland window, 0 for a Wayland window
  bool normal = false;
  bool minimized = false;
  bool maximized = false;
  Rect frame;
};

struct KWinScriptEvents {
  // The script (re)started: it reports every window there is, then `reported`.
  std::function<void()> started;
  // The script has reported every window there is since it started.
  std::function<void()> reported;
  std::function<void(const KWinWindowReport&)> window;
  std::function<void(const std::string& id)> removed;
  std::function<void(const std::string& id)> activated;  // "" for none
  std::function<void(const Rect&)> primaryOutput;
  std::function<void(const Point&)> cursor;
  // The script stopped answering or could not be loaded. With `kwinEnded`, KWin itself went (or
  // another KWin took its place): what the reports said no longer holds. Otherwise the windows
  // are still KWin's, and the script tells of them again once it is back.
  std::function<void(bool kwinEnded)> lost;
  // For the user: the script does not run (once each time it stops), or runs again; another
  // process holds the program's bus name.
  NoticeSink warn;
};

class KWinScriptLink : public QDBusVirtualObject {
 public:
  KWinScriptLink(QString scriptPath, KWinScriptEvents events);
  ~KWinScriptLink() override;

  // Takes the bus name and starts following KWin on the bus; false (said once) when the program
  // cannot be reached on the bus at all, or another process holds the name (NameTaken()).
  bool Start();
  // Another process held the program's bus name at Start().
  bool NameTaken() const { return nameTaken_; }
  // The script is running and has said hello.
  bool Running() const { return running_; }
  // Unloads the script from KWin, waiting at most a short while for the answer; the link stays
  // quiet afterwards.
  void Stop();
  // Queues a request for the script; it goes with the next answer to "Requests".
  void Send(const QStringList& request);

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

 private:
  void KWinOwnerChanged(const QString& owner);
  void LoadScript();
  void LoadAs(int attempt, const QStringList& nodesBefore);
  void ListScriptNodes(std::function<void(QStringList)> then);
  void RunScript(const QString& path);
  void ScriptFailed(const std::string& why, bool kwinEnded = false);
  QString PluginName(int attempt) const;
  void Deliver();
  void Handle(const QString& member, const QStringList& args);

  QString scriptPath_;
  KWinScriptEvents events_;
  QDBusConnection bus_;
  QString kwinOwner_;     // KWin's unique bus name; the only caller taken
  bool running_ = false;  // the script has said hello
  bool warned_ = false;    // the user has been told the script does not run, since it last ran
  bool stopped_ = false;   // Stop() was called
  bool nameTaken_ = false;
  int loadGeneration_ = 0;
  int pluginAttempt_ = 0;  // the name the running script was loaded under (PluginName)
  QString token_;          // what the running script's "Requests" calls carry
  QStringList queue_;
  std::optional<QDBusMessage> pendingAsk_;  // the script's "Requests" call, not yet answered
  QTimer askTimeout_;
};

}  // namespace tarvik
