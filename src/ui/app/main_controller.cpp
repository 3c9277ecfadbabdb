#include "ui/app/main_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "extras/clock_line.h"
#include "platform/qt/fontconfig_faces.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_window_hints.h"
#include "resources/texts.h"
#include "settings/profile_section.h"
#include "watch/watch_pace.h"

namespace tarvik {
MainController::MainController(AppServices services, Form1Window& window)
    : services_(std::move(services)),
      window_(window),
      writer_([this](ProfileKeyName key, const Text& value) {
        return ProfileSection(profile_).WriteValue(key.Name(), text::ToUtf8(value));
      }),
      options_(form_, boxes_, writer_, state_.MaxResetMode),
      editor_(form_, watch_.List, state_.ListChanged, state_.MainWindowTag, boxes_, services_.files,
              setFile_),
      sets_(form_, watch_.List, watch_.Moved, watch_.MatchedEntry, state_.ListChanged, setFile_, editor_,
            boxes_, services_.files, writer_),
      trayRules_(form_, state_, boxes_, writer_, *this),
      cycle_(services_.windows, watch_, *this),
      foreground_(services_.windows),
      clock_(services_.clock ? *services_.clock : systemClock_),
      chime_(ChimeServices{services_.windows, services_.files, services_.sound ? *services_.sound : silence_, clock_,
                           chimeTimer_, services_.notifier},
             services_.layout),
      corner_(services_.windows, services_.files, services_.starter ? *services_.starter : detachedStarter_,
              services_.windowsDir, [this] { return ScreenHeightTwips() / TwipsPerPixelY() - 1; }) {
  // The application window: a top-level window titled "TARVIK32" that is never shown; the taskbar
  // button it stands for is the main window's own.
  applicationWindow_ = std::make_unique<QWidget>();
  applicationWindow_->setWindowTitle(ToQString(texts::kApplicationWindowTitle));
  applicationWindow_->winId();
  // Not shown until the load step has run.
  form_.hidden = true;
  editor_.SetNoticeSink(services_.tell);

  timer1_.setTimerType(Qt::CoarseTimer);
  timer3_.setTimerType(Qt::CoarseTimer);
  timer2_.setSingleShot(false);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    cycle_.OnTimer1();
    // Asking costs a round trip to the X server: only where the answer matters. A resting watch
    // asks when events come: a tray that comes or goes brings some.
    if (trayRules_.TrayAvailabilityMatters()) trayRules_.SetTrayAvailable(TrayIcon::TrayAvailable());
    FollowRegister();
    FollowScreenSize(services_.windows.GetScreenRect(), state_, form_);
    Render(true);
    ShowNoticesAfterCycle();
  });
  chimeWake_.setSingleShot(true);
  chimeWake_.setTimerType(Qt::PreciseTimer);
  connect(&chimeWake_, &QTimer::timeout, this, [this] { RunWatchCycle(); });
  connect(&timer2_, &QTimer::timeout, this, [this] {
    cycle_.OnTimer2();
    // The start delay has run out: a resting watch has no firing to come that would place the
    // window waiting for it.
    if (watching_ && !timer1_.isActive()) RunWatchCycle();
  });
  // A register without rows has nothing to tidy: Timer3 then rests until a cycle adds one.
  connect(&timer3_, &QTimer::timeout, this, [this] {
    cycle_.OnTimer3();
    if (watch_.Moved.MovedCount == 0) timer3_.stop();
  });
  connect(&timer4_, &QTimer::timeout, this, [this] {
    trayRules_.Timer4Tick();
    Render(true);
  });
  Connect();
  ConnectExtras();
}

MainController::~MainController() = default;

void MainController::ConnectExtras() {
  WatchHooks hooks;
  hooks.ScreenSaverCorner = [this] { corner_.Step(); };
  hooks.ClockLine = [this] { form_.label4 = ClockLineText(clock_.Now()); };
  hooks.HourlyChime = [this] { chime_.Step(state_.ChimeMode); };
  cycle_.SetHooks(std::move(hooks));
}

MainController::QtOneShotTimer::QtOneShotTimer() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The call may start the timer again, which replaces `due_`.
    const auto due = due_;
    if (due) due();
  });
}

void MainController::QtOneShotTimer::Start(int milliseconds, std::function<void()> due) {
  due_ = std::move(due);
  timer_.start(milliseconds);
}

MainWindowParts MainController::Parts() {
  return MainWindowParts{form_, state_, setFile_, options_, sets_, editor_, profile_, services_.files,
                         services_.windows, boxes_, *this};
}

bool MainController::Start() {
  // The rules' timers run from the moment the window is loaded.
  watching_ = true;
  timer1_.start(1000);
  trayRules_.SetTrayAvailable(TrayIcon::TrayAvailable());
  if (!RunLoadStep(Parts())) return false;
  form_.hidden = false;
  started_ = true;
  Render();
  NoticesChanged();
  return true;
}

void MainController::NoticesChanged() {
  if (services_.notices == nullptr) return;
  form_.notices.clear();
  for (const Notice& n : services_.notices->Open()) form_.notices.push_back(NoticeTitle(n.topic));
  if (ending_) {
    // No box could wait for the user now: the desktop shows what is due, and the process ends.
    while (auto due = services_.notices->TakeDue()) {
      if (services_.notifier != nullptr) services_.notifier->NotifyAndWait(NoticeText(due->notice));
    }
    return;
  }
  if (!started_) return;
  Render();
  ScheduleNotices();
}

void MainController::ScheduleNotices() {
  if (services_.notices == nullptr || !started_ || ending_ || !services_.notices->HasDue()) return;
  QTimer::singleShot(0, this, [this] { ShowDueNotices(); });
}

// A box waits for the user in a loop of its own: never inside a cycle's wait, another box or a
// dialog; the end of the cycle, the box or the dialog shows what came meanwhile.
void MainController::ShowDueNotices() {
  if (services_.notices == nullptr || showingNotice_ || cycle_.Running() || ending_ || boxesOpen_ > 0 ||
      QApplication::activeModalWidget() != nullptr) {
    return;
  }
  showingNotice_ = true;
  while (auto due = services_.notices->TakeDue()) {
    boxes_.ShowNotice(NoticeText(due->notice), NoticeTitle(due->notice.topic));
    if (ending_) break;
  }
  showingNotice_ = false;
}

void MainController::StopTimer1() {
  watching_ = false;
  FollowPace();
}

void MainController::StartTimer1() {
  watching_ = true;
  timer1_.stop();
  FollowPace();
}

void MainController::RunWatchCycle() {
  cycle_.OnTimer1();
  FollowRegister();
  FollowScreenSize(services_.windows.GetScreenRect(), state_, form_);
  Render(true);
  ShowNoticesAfterCycle();
}

// From an event of its own: a timer does not fire again while its handler waits in a box.
void MainController::ShowNoticesAfterCycle() {
  if (!cycle_.Running()) ScheduleNotices();
}

void MainController::FollowPace() {
  const WatchPaceFacts facts{.quickMove = state_.QuickMove,
                             .mainWindowShown = !form_.hidden && form_.showState != WindowShowState::Minimised,
                             .screenSaverCorner = form_.check6.checked,
                             .handleAgain = form_.check2.checked};
  const bool everySecond = watching_ && CycleEverySecond(facts);
  // The screen-saver corner is what reads the pointer.
  services_.windows.FollowCursor(watching_ && facts.screenSaverCorner);
  // Quick placement places a new window as it becomes the foreground: it is held unseen till then.
  services_.windows.HoldNewWindows(watching_ && state_.QuickMove);
  if (everySecond && !timer1_.isActive()) timer1_.start(1000);
  if (!everySecond) timer1_.stop();
  if (watching_ && !everySecond && IsOn(state_.ChimeMode)) {
    if (!chimeWake_.isActive()) chimeWake_.start(MillisecondsToChime(clock_.SecondsSinceMidnight()));
  } else {
    chimeWake_.stop();
  }
}

void MainController::FollowRegister() {
  if (!tidyUpOnEvents_ && watch_.Moved.MovedCount > 0 && !timer3_.isActive()) timer3_.start(100);
}

void MainController::WindowEventsRead() {
  cycle_.OnTimer3();
  // Quick placement rides on the running watch: the capture, which stops Timer1, stops it too.
  if (!state_.QuickMove || !watching_) return;
  const bool askTray = !timer1_.isActive() && trayRules_.TrayAvailabilityMatters();
  if (askTray) trayRules_.SetTrayAvailable(TrayIcon::TrayAvailable());
  if (foreground_.Check()) {
    RunWatchCycle();
  } else if (askTray) {
    Render();
  }
}

void MainController::Render(bool afterTick) {
  FollowPace();
  window_.Render(form_, watch_.List.Rows, afterTick);
  if (form_.text1Focus || form_.list1Focus) {
    // A focus request is taken once. The window sees it withdrawn at once, so that the next
    // request (a button pressed right after a selection) is a new one and moves the focus again.
    form_.text1Focus = false;
    form_.list1Focus = false;
    window_.Render(form_, watch_.List.Rows, true);
  }
}

void MainController::Connect() {
  connect(&window_, &Form1Window::text1Edited, this, [this](const Text& text) {
    editor_.Text1Edited(text);
    Render();
  });
  connect(&window_, &Form1Window::text1GotFocus, this, [this] {
    editor_.Text1GotFocus();
    Render();
  });
  connect(&window_, &Form1Window::text1ArrowKey, this, [this](int key) {
    editor_.Text1KeyDown(key);
    Render();
  });
  connect(&window_, &Form1Window::list1Clicked, this, [this](int row) {
    editor_.Select(row);
    Render();
  });
  connect(&window_, &Form1Window::commandClicked, this, [this](int number) {
    switch (number) {
      case 1: editor_.Add(); break;
      case 2: editor_.Delete(); break;
      case 3: editor_.Capture(services_.windows, *this); break;
      case 4: editor_.Save(); break;
      case 5: editor_.ToggleNonTarget(); break;
      default: break;
    }
    Render();
  });
  connect(&window_, &Form1Window::checkClicked, this, [this](int number, bool checked) {
    if (number >= 1 && number <= 6) options_.Set(static_cast<OptionBox>(number - 1), checked, true);
    // Ticking Check1 drops the rows of minimised windows, which no event announces.
    if (number == 1 && tidyUpOnEvents_) cycle_.OnTimer3();
    Render();
  });
  connect(&window_, &Form1Window::option1Selected, this, [this](int index) {
    sets_.Select(index);
    Render();
  });
  connect(&window_, &Form1Window::menuTriggered, this, &MainController::OnMenu);
  connect(&window_, &Form1Window::windowStateChanged, this, [this](WindowShowState shown) {
    if (shown == WindowShowState::Normal) centring_.ShownNormal();
    trayRules_.WindowStateChanged(shown == WindowShowState::Minimised);
    Render();
  });
  connect(&window_, &Form1Window::closeRequested, this, &MainController::Unload);
  connect(&services_.tray, &TrayIcon::mouseEvent, this, [this](int number) {
    if (captureWaiting_) return;
    trayRules_.TrayEvent(number);
    Render();
  });
}

void MainController::OnMenu(Form1Window::MenuItem item, int index) {
  using Item = Form1Window::MenuItem;
  switch (item) {
    case Item::ICONST: options_.ClickICONST(); break;
    case Item::MAXRESET: options_.ClickMAXRESET(); break;
    case Item::HICON: trayRules_.ClickHICON(); break;
    case Item::wintask: trayRules_.ClickWintask(); break;
    case Item::pop: sets_.ChooseFromMenu(index); break;
    case Item::popresize: trayRules_.ClickPopresize(); break;
    case Item::JIHO: ClickJIHO(form_.JIHO.checked, state_.ChimeMode, writer_); break;
    case Item::notice:
      if (services_.notices != nullptr && index >= 0 &&
          static_cast<std::size_t>(index) < services_.notices->Open().size()) {
        const Notice shown = services_.notices->Open()[static_cast<std::size_t>(index)];
        boxes_.Show(NoticeText(shown), NoticeTitle(shown.topic), MessageStyle::Exclamation);
      }
      break;
    case Item::owari:
    case Item::popexit: Unload(); return;
    default:
      OpenDialog(item);
      ScheduleNotices();
      break;
  }
  Render();
}

void MainController::Unload() {
  if (unloading_) return;
  unloading_ = true;
  RunUnloadStep(Parts());
  unloading_ = false;
  Render();
}

void MainController::EndFromOutside(bool displayGone) {
  // Ending may be asked for again while it runs (a second signal, the display going meanwhile).
  if (ending_) return;
  ending_ = true;
  watching_ = false;
  timer1_.stop();
  chimeWake_.stop();
  timer3_.stop();
  if (services_.notices != nullptr) services_.notices->Ending();
  // Without the display no notice can be shown: the notifications are to go by the bus.
  NoticesChanged();
  RunEndingStep(Parts(), displayGone);
}

void MainController::SessionEnding(bool mayAsk) {
  // The session may end the process without a further word.
  chime_.EndAnnouncement();
  RunSessionEndStep(Parts(), mayAsk);
  Render();
}

int MainController::MainWindowHeightTwips() { return kForm1ClientHeightTwips; }

void MainController::ShowApplicationWindow(bool show) { services_.setTaskbarButton(window_, show); }

void MainController::ApplyCaption() { window_.setWindowTitle(ToQString(form_.caption)); }

// Every way the program ends comes here: another window's title is put back first.
void MainController::ExitNow() {
  chime_.EndAnnouncement();
  services_.exitNow();
}

// The screen (the primary monitor) in twips, as whole pixels times the whole twips per pixel, so
// that the screen size read back in pixels is the screen's own.
int MainController::ScreenWidthTwips() { return services_.windows.GetScreenRect().Width() * TwipsPerPixelX(); }

int MainController::ScreenHeightTwips() { return services_.windows.GetScreenRect().Height() * TwipsPerPixelY(); }

int MainController::TwipsPerPixelX() { return std::max(1, static_cast<int>(std::lround(window_.TwipsScale().PerPixel()))); }
int MainController::TwipsPerPixelY() { return TwipsPerPixelX(); }

QRect MainController::ScreenArea() const { return services_.screenArea ? services_.screenArea() : CentringArea(); }

// The desktop's general font family, as the face that draws Japanese for it: the family itself
// only when it covers Japanese (a family without Japanese would leave Qt to draw the Japanese
// characters in a fallback face beside it).
Text MainController::DesktopFontFamily() {
  const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return text::FromUtf8(JapaneseFaceFor(family.toStdString()));
}

void MainController::AddTrayIcon() { services_.tray.Add(); }
void MainController::DeleteTrayIcon() { services_.tray.Delete(); }
void MainController::ModifyTrayIcon() { services_.tray.Modify(); }

void MainController::ApplyFormFont() { window_.ApplyFormFont(state_.FormFontName, state_.FormFontSize); }

void MainController::HideMainWindow() {
  form_.hidden = true;
  Render();
}

void MainController::ShowMainWindow() {
  form_.hidden = false;
  Render();
  ActivateMainWindow();
}

// The toolkit's own request is not heeded by every desktop (GNOME Shell leaves it aside): the
// window system is asked too, as a pager would ask.
void MainController::ActivateMainWindow() {
  window_.raise();
  window_.activateWindow();
  services_.windows.SetForegroundWindow(services_.handleOf(window_));
}

void MainController::WaitOneSecond() {
  QEventLoop loop;
  // A coarse timer may end the wait early; the window that comes to the front needs the second.
  QTimer::singleShot(1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  captureWaiting_ = true;
  loop.exec();
  captureWaiting_ = false;
}

void MainController::SetTimer4Interval(int ms) {
  if (ms > 0) {
    timer4_.start(ms);
  } else {
    timer4_.stop();
  }
}

void MainController::SetTimer2Interval(int ms) {
  if (ms > 0) {
    timer2_.start(ms);
  } else {
    timer2_.stop();
  }
}

void MainController::ShowPopupAtCursor(PopupMenu menu) {
  Render();
  QMenu* m = menu == PopupMenu::Popup ? window_.PopupMenu() : window_.Popup2Menu();
  // The open menu's window bears the menu's caption.
  m->setWindowTitle(ToQString(menu == PopupMenu::Popup ? texts::kMenuPopup : texts::kMenuPopup2));
  const std::optional<int> press = services_.tray.ExecMenu(*m);
  if (!press || !trayRules_.ClosingPressCounts(menu, *press)) return;
  QTimer::singleShot(0, this, [this, number = *press] {
    trayRules_.TrayEvent(number);
    Render();
  });
}

void MainController::BringMainWindowToFront() {
  // The window manager answers an activation request for a minimised window by restoring it:
  // a minimised or hidden main window stays as it is.
  if (!window_.isVisible() || window_.isMinimized()) return;
  services_.windows.SetForegroundWindow(services_.handleOf(window_));
}

void MainController::RestoreMainWindow() {
  form_.hidden = false;
  form_.showState = WindowShowState::Normal;
  Render();
  window_.showNormal();
  ActivateMainWindow();
}

WatchSettings MainController::Settings() const {
  WatchSettings s;
  s.checks = {false,
              form_.check1.checked,
              form_.check2.checked,
              form_.check3.checked,
              form_.check4.checked,
              form_.check5.checked,
              form_.check6.checked};
  s.MaxResetMode = state_.MaxResetMode;
  s.ListChanged = state_.ListChanged;
  s.DelaySeconds = state_.DelaySeconds;
  s.OffsetLeft = state_.OffsetLeft;
  s.OffsetTop = state_.OffsetTop;
  s.BesideRight = state_.BesideRight;
  s.BesideBelow = state_.BesideBelow;
  // The screen as the window system knows it now: a change of the monitors applies from the next
  // cycle on.
  const Rect screen = services_.windows.GetScreenRect();
  s.ScreenWidth = screen.Width();
  s.ScreenHeight = screen.Height();
  s.Text1Enabled = form_.text1Enabled;
  s.List1RowSelected = form_.list1Selected >= 0;
  s.Command5Enabled = form_.command5Enabled;
  return s;
}

}  // namespace tarvik
