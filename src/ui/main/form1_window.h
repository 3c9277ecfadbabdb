// The main window in Qt: shows a Form1Model and reports what the user does. It decides nothing;
// the rules change the model in answer to its signals and the window renders the model again.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include "core/text.h"
#include "ui/dialogs/twips.h"
#include "main_rules/form1_model.h"
#include "main_rules/window_state_reading.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tarvik {

class ClockLineLabel;
class TwipsLayout;

// A text of the model as last rendered into a widget: it is converted and set again only once
// the model's text has changed since, which spares the conversions of every render.
class RenderedText {
 public:
  bool Changed(const Text& now) {
    if (last_ && *last_ == now) return false;
    last_ = now;
    return true;
  }
  // Whether Changed(now) would say so, without taking `now`.
  bool Differs(const Text& now) const { return !last_ || *last_ != now; }

 private:
  std::optional<Text> last_;
};

class Form1Window : public QMainWindow {
  Q_OBJECT

 public:
  // Menu items that report a click; `pop` comes with its index 0 to 8.
  enum class MenuItem {
    FONT, LAG, SETNAME, WGAP, owari,
    ICONST, HICON, wintask, JIHO, MAXRESET,
    pop,
    DOC, HIST, VERION,
    popresize, popexit,
    notice,
  };
  Q_ENUM(MenuItem)

  // Lays the window out at `twipsPerPixel` (TwipsPerPixelOf() for the screen's value).
  explicit Form1Window(double twipsPerPixel, QWidget* parent = nullptr);
  ~Form1Window() override;

  // The program font for this window, then the follow-up layout of the list box, the set
  // selectors and the two value labels, which depend on it.
  void ApplyFormFont(const Text& face, int pointSize);

  // Pushes the model into the widgets; only what differs from what they show is touched, and no
  // widget reports a change made here. `rows` are the list box's rows.
  // The focus moves to Text1 when `text1Focus` turns true, to List1 when `list1Focus` does; the
  // caret is placed when the model's caret changes, when the text is replaced, and after Text1
  // gained the focus.
  // `rowsUnchanged`: the caller knows the rows are those of the last render (a timer tick, which
  // never edits the list), so they are not compared again, however long they are.
  void Render(const Form1Model& model, const std::vector<Text>& rows, bool rowsUnchanged = false);

  const Twips& TwipsScale() const { return twips_; }
  // The two menus that also open as pop-ups at the tray icon.
  QMenu* PopupMenu() const { return popup_; }    // "PopUp"
  QMenu* Popup2Menu() const { return popup2_; }  // "設定切替"

 signals:
  void text1Edited(const tarvik::Text& text);  // typed by the user
  void text1GotFocus();
  void text1ArrowKey(int virtualKey);          // 38 up, 40 down; the key is consumed
  void list1Clicked(int row);                  // -1 when no row is selected
  void commandClicked(int number);             // Command1 to Command5
  void checkClicked(int number, bool checked); // Check1 to Check6, the state the user gave
  void option1Selected(int index);             // Option1(0) to Option1(8), clicked by the user
  void menuTriggered(tarvik::Form1Window::MenuItem item, int index);
  void windowStateChanged(tarvik::WindowShowState state);
  void closeRequested();                       // the close is refused; the rules end the program
  void mouseMoved(double xTwips, double yTwips); // over the bare client area

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildTopLine();
  void BuildEntryEditor(const TwipsLayout& form);
  void BuildSetSelectors(const TwipsLayout& form);
  void BuildExaminedWindowLabels(const TwipsLayout& form);
  void BuildWatchOptions(const TwipsLayout& form);
  void BuildButtons(const TwipsLayout& form);
  void SetFocusOrder();
  void BuildMenus();
  QAction* AddItem(QMenu& menu, const char* name, const Text& caption, MenuItem item, int index = 0,
                   bool checkable = false);
  void FollowUp();
  void RenderText1(const Form1Model& model);
  void RenderList1(const Form1Model& model, const std::vector<Text>& rows, bool rowsUnchanged);
  void RenderControls(const Form1Model& model);
  void RenderClock();
  void RenderActiveLabels(const Form1Model& model);
  void ShowActiveLabels();
  void RenderMenus(const Form1Model& model);
  void RenderWindowState(const Form1Model& model);
  void ReportWindowState();

  Twips twips_;
  QWidget* client_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QListWidget* list1_ = nullptr;
  std::array<QPushButton*, 5> commands_{};
  std::array<QCheckBox*, 6> checks_{};
  std::array<QRadioButton*, 9> options_{};
  std::array<QLabel*, 9> digits_{};
  QButtonGroup* optionGroup_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  ClockLineLabel* label4_ = nullptr;
  QLabel* label6_ = nullptr;
  QLabel* label8_ = nullptr;
  QString clockText_;  // Label4 as the model has it
  // Label6 and Label8 follow every window the watch looks at, with quick placement many a second,
  // and each change lays out, sizes and paints another program's text: a change after a quiet
  // moment shows at once, later ones at most once per pace, the model's latest at the pace's end.
  QTimer activeLabelsPace_;
  QElapsedTimer activeLabelsShown_;
  Text activeClass_, activeTitle_;  // Label6 and Label8 as the model has them

  RenderedText renderedCaption_, renderedCommand5_, renderedLabel2_, renderedLabel6_, renderedLabel8_;
  std::array<RenderedText, 15> renderedMenuCaptions_;  // pop 0 to 8, then the other items in order
  std::vector<RenderedText> renderedRows_;              // List1's rows

  QMenu* popup2_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* notices_ = nullptr;
  std::vector<Text> renderedNotices_;
  std::array<QAction*, 9> pop_{};
  QAction* ICONST_ = nullptr;
  QAction* HICON_ = nullptr;
  QAction* wintask_ = nullptr;
  QAction* JIHO_ = nullptr;
  QAction* MAXRESET_ = nullptr;
  QAction* popresize_ = nullptr;

  // Shows the hidden window in the state asked for, the minimised one without a normal showing
  // first.
  void ShowInState(WindowShowState state);

  bool rendering_ = false;
  // Shown minimised by the window manager (initial state Iconic): the state is reported once the
  // window manager has taken it, not at the showing.
  bool iconicShowPending_ = false;
  bool exposeWatched_ = false;
  bool stateChangedWhileRendering_ = false;
  bool caretAfterFocusIn_ = false;
  bool rowChangedByPress_ = false;
  std::optional<int> lastCaret_;
  bool lastFocusRequest_ = false;
  bool lastListFocusRequest_ = false;
  WindowStateReading stateReading_;
};

}  // namespace tarvik
