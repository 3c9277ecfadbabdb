// Wires the main window's widgets, timers and tray icon to the rules: every handler runs a rule
// and renders the model again. Nothing is decided here.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "extras/hourly_chime.h"
#include "extras/screen_saver_corner.h"
#include "platform/posix/detached_program_starter.h"
#include "platform/qt/qt_window_centring.h"
#include "platform/posix/system_clock.h"
#include "settings/ini_profile_store.h"
#include "settings/profile_store.h"
#include "ui/main/form1_window.h"
#include "main_rules/entry_editor.h"
#include "main_rules/notice_board.h"
#include "main_rules/reporting_profile_store.h"
#include "main_rules/settings_sets.h"
#include "main_rules/start_up.h"
#include "main_rules/tray_rules.h"
#include "main_rules/watch_option_rules.h"
#include "watch/foreground_change.h"
#include "watch/watch_cycle.h"

class QWidget;

namespace tarvik {

class TrayIcon;

// The platform as the controller sees it.
struct AppServices {
  WindowSystem& windows;
  Files& files;
  ProfileStore& profile;
  MessageBoxes& boxes;
  TrayIcon& tray;
  ProgramLayout layout;
  std::string windowsDir;
  Text commandLine;
  std::function<bool()> anotherInstanceRunning;
  // The running instance's main window, by the mark that instance gave it (0: none).
  std::function<WindowHandle()> runningMainWindow;
  // Shows or hides a top-level window's taskbar button.
  std::function<void(QWidget& window, bool showButton)> setTaskbarButton;
  // The X window id of a top-level widget (0 when it has none).
  std::function<WindowHandle(QWidget& window)> handleOf;
  // Ends the process at once.
  std::function<void()> exitNow;
  // The extras' services; without one the system clock, a detached start and silence serve.
  Clock* clock = nullptr;
  SoundPlayer* sound = nullptr;
  ProgramStarter* starter = nullptr;
  // The screen (the primary monitor) for the program's own windows, in the toolkit's
  // coordinates; without one, the toolkit's primary screen.
  std::function<QRect()> screenArea;
  // The hourly chime's announcement where titles cannot be changed; without one it is left out.
  DesktopNotifier* notifier = nullptr;
  // Asks the running instance to restore its main window itself (false: it cannot be asked).
  std::function<bool()> askRunningInstanceToRestore;
  // The problems told of so far (the layers' and the start's); without one nothing is shown.
  NoticeBoard* notices = nullptr;
  // Where the rules report a problem: the board, then NoticesChanged() on a change.
  NoticeSink tell;
};

class MainController : public QObject,
                       private StartUpHost,
                       private CaptureHost,
                       private TrayHost,
                       private WatchControls {
  Q_OBJECT

 public:
  MainController(AppServices services, Form1Window& window);
  ~MainController() override;

  // The load step; false when the process is to end at once. Shows the window afterwards and
  // starts Timer1. Timer3 runs while the register holds rows.
  bool Start();

  // The program is ended from outside (a signal, the display gone, the event loop quit by the
  // session): the unload step without a question, unsaved edits kept in the recovery file.
  // Does not return.
  void EndFromOutside(bool displayGone);
  // A later start asked for the main window: it is restored as from the tray's pop-up menu.
  void RestoreAtAnotherStart() { RestoreMainWindow(); }
  // The desktop session is ending; `mayAsk`: the session manager lets the program ask the user.
  void SessionEnding(bool mayAsk);
  // The window system's events reach the controller through WindowEventsRead(), and every change
  // of a registered window comes with one: the tidy-up then runs when events come instead of on
  // Timer3. Called before Start().
  void TidyUpOnWindowEvents() { tidyUpOnEvents_ = true; }
  // Events of the window system have been read: rows of windows that closed or were minimised
  // leave the register, and with quick placement a cycle runs when the foreground window, its
  // title or its class name changed.
  void WindowEventsRead();
  // The notice board has a change: the notices menu follows it, and a notice due in a box is
  // shown as soon as no handler waits (at once while the program ends, as a desktop
  // notification).
  void NoticesChanged();

  const Form1Model& Model() const { return form_; }
  const ProgramState& State() const { return state_; }
  // With quick placement, the foreground window the controller looked at last.
  WindowHandle ForegroundSeen() const { return foreground_.Window(); }
  const WatchState& Watch() const { return watch_; }

 private:
  // Raises the main window and gives it the focus.
  void ActivateMainWindow();
  // `afterTick`: rendering after a timer tick or window events, which never edit the list, so
  // its rows are not compared again.
  void Render(bool afterTick = false);
  void Connect();
  // After a watch cycle: Timer3 runs while there are rows to tidy (and no events do it).
  void FollowRegister();
  // One watch cycle and what follows it, whatever started it.
  void RunWatchCycle();
  // Timer1 fires once a second while the watch needs it, and rests otherwise; a resting watch
  // with the chime on wakes for the next full hour.
  void FollowPace();
  void OnMenu(Form1Window::MenuItem item, int index);
  // Opens the dialog of a menu item modally; false when the item opens none.
  bool OpenDialog(Form1Window::MenuItem item);
  void Unload();
  void ShowDueNotices();
  // Shows what is due once the event loop has finished the handler that runs now.
  void ScheduleNotices();
  // After a cycle: what came during its wait.
  void ShowNoticesAfterCycle();

  // StartUpHost
  int MainWindowHeightTwips() override;
  ProgramLayout Layout() override { return services_.layout; }
  std::string WindowsDir() override { return services_.windowsDir; }
  bool AnotherInstanceRunning() override { return services_.anotherInstanceRunning(); }
  Text RawCommandLine() override { return services_.commandLine; }
  WindowHandle RunningMainWindow() override { return services_.runningMainWindow(); }
  bool AskRunningInstanceToRestore() override {
    return services_.askRunningInstanceToRestore && services_.askRunningInstanceToRestore();
  }
  void ShowApplicationWindow(bool show) override;
  void ApplyCaption() override;
  void ExitNow() override;
  int ScreenWidthTwips() override;
  int ScreenHeightTwips() override;
  int TwipsPerPixelX() override;
  int TwipsPerPixelY() override;
  // The screen (the primary monitor) the main window is centred in.
  QRect ScreenArea() const;
  void CentreMainWindow() override { centring_.CentreBeforeShown(); }
  Text DesktopFontFamily() override;
  void AddTrayIcon() override;
  void DeleteTrayIcon() override;
  void ApplyFormFont() override;
  // CaptureHost
  void StopTimer1() override;
  void StartTimer1() override;
  void HideMainWindow() override;
  void ShowMainWindow() override;
  void WaitOneSecond() override;
  // TrayHost
  void ModifyTrayIcon() override;
  void SetTimer4Interval(int ms) override;
  void ShowPopupAtCursor(PopupMenu menu) override;
  void BringMainWindowToFront() override;
  void RestoreMainWindow() override;
  // WatchControls
  WatchSettings Settings() const override;
  void SetCommand3Enabled(bool enabled) override { form_.command3Enabled = enabled; }
  void SetCommand4Enabled(bool enabled) override { form_.command4Enabled = enabled; }
  void SetCommand5Enabled(bool enabled) override { form_.command5Enabled = enabled; }
  void SetCommand5Caption(const Text& caption) override { form_.command5Caption = caption; }
  void SetLabel6(const Text& className) override { form_.label6 = className; }
  void SetLabel8(const Text& title) override { form_.label8 = title; }
  void SetTimer2Interval(int milliseconds) override;

  MainWindowParts Parts();
  void ConnectExtras();

  // The chime's three seconds: a timer of the event loop, so that the program goes on meanwhile.
  class QtOneShotTimer : public OneShotTimer {
   public:
    QtOneShotTimer();
    void Start(int milliseconds, std::function<void()> due) override;
    void Stop() override { timer_.stop(); }

   private:
    QTimer timer_;
    std::function<void()> due_;
  };
  class Silence : public SoundPlayer {
   public:
    void PlayAsync(const std::string&) override {}
  };

  // The rules' message boxes: the window shows what the rules have done so far before a box
  // waits for the user in front of it (the line a message speaks of is already on the screen).
  class RenderingMessageBoxes : public MessageBoxes {
   public:
    explicit RenderingMessageBoxes(MainController& controller) : controller_(controller) {}
    int Show(const Text& text, const Text& title, MessageStyle style) override {
      controller_.Render();
      ++controller_.boxesOpen_;
      const int answer = controller_.services_.boxes.Show(text, title, style);
      --controller_.boxesOpen_;
      // A notice that came while the box waited follows it.
      controller_.ScheduleNotices();
      return answer;
    }
    void ShowNotice(const Text& text, const Text& title) override {
      controller_.Render();
      ++controller_.boxesOpen_;
      controller_.services_.boxes.ShowNotice(text, title);
      --controller_.boxesOpen_;
      controller_.ScheduleNotices();
    }

   private:
    MainController& controller_;
  };

  AppServices services_;
  Form1Window& window_;
  RenderingMessageBoxes boxes_{*this};
  // Every profile write of the program goes through it: the first that fails is told.
  ReportingProfileStore profile_{services_.profile, boxes_, services_.files, services_.windowsDir + kProfileFileName};
  std::unique_ptr<QWidget> applicationWindow_;  // "TARVIK32", never shown

  Form1Model form_;
  ProgramState state_;
  WatchState watch_;
  ActiveSetFile setFile_;
  KeyWriter writer_;
  WatchOptionRules options_;
  EntryEditor editor_;
  SettingsSets sets_;
  TrayRules trayRules_;
  WatchCycle cycle_;
  ForegroundChange foreground_;

  SystemClock systemClock_;
  DetachedProgramStarter detachedStarter_;
  Silence silence_;
  QtOneShotTimer chimeTimer_;
  Clock& clock_;
  HourlyChime chime_;
  ScreenSaverCorner corner_;

  QTimer timer1_, timer2_, timer3_, timer4_;
  QTimer chimeWake_;
  bool watching_ = false;  // Timer1 is on, whether it fires each second or rests
  bool unloading_ = false;
  bool captureWaiting_ = false;  // the capture's second: the tray's input is dropped
  bool showingNotice_ = false;
  int boxesOpen_ = 0;  // the program's message boxes waiting for the user
  bool started_ = false;
  FramedCentring centring_{window_, [this] { return ScreenArea(); }};
  bool ending_ = false;
  bool tidyUpOnEvents_ = false;
};

}  // namespace tarvik
