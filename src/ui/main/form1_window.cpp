#include "ui/main/form1_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <functional>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_hints.h"
#include "resources/texts.h"
#include "ui/dialogs/form_font.h"
#include "ui/dialogs/twips_layout.h"
#include "ui/main/clock_line_label.h"
#include "ui/main/program_icon.h"

namespace tarvik {
namespace {

// Client area of the window as laid out, in twips.
constexpr int kClientWidth = 5730;
constexpr int kClientHeight = kForm1ClientHeightTwips;

constexpr int kList1Left = 540;
constexpr int kList1Top = 1200;
constexpr int kList1LaidOutHeight = 2040;
constexpr int kList1Height = 2140;  // after the program font is applied
constexpr int kSelectorTop = 1200;
constexpr int kSelectorStep = 240;
constexpr int kSelectorOffset = 30;  // selector tops below the list's ninths
constexpr int kLabel6Gap = 10;

const QColor kBlue(0, 0, 255);
const QColor kDarkGreen(0, 128, 0);
const QColor kMagenta(255, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);

void SetTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  widget.setPalette(palette);
}

// Menu captions show "&" as it is: the mnemonic marker is doubled.
QString MenuCaption(const Text& caption) { return ToQString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")); }

template <typename W>
void SetEnabled(W* widget, bool enabled) {
  if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

void SetChecked(QAbstractButton* button, bool checked) {
  if (button->isChecked() == checked) return;
  const QSignalBlocker block(button);
  button->setChecked(checked);
}

// The shortest time between two changes of the class name and title labels.
constexpr qint64 kActiveLabelsPaceMs = 500;

void RenderItem(QAction* action, const MenuItemState& state, RenderedText& caption) {
  const QSignalBlocker block(action);
  if (caption.Changed(state.caption)) {
    const QString text = MenuCaption(state.caption);
    if (action->text() != text) action->setText(text);
  }
  if (action->isChecked() != state.checked) action->setChecked(state.checked);
  if (action->isEnabled() != state.enabled) action->setEnabled(state.enabled);
}

// Whether the label's text changed. A label that is not sized to its text (another program's
// class or title, which runs to the window's edge) keeps its size.
bool RenderLabel(QLabel* label, const Text& text, RenderedText& rendered) {
  if (!rendered.Changed(text)) return false;
  const QString q = ToQString(text);
  if (label->text() == q) return false;
  label->setText(q);
  if (IsSizedToText(*label)) FitWidthToText(*label);
  return true;
}

// The edit field tells of a focus it gained after its own handling of it, which selects the
// whole text when the focus comes by the keyboard: the caret placed in answer then stays.
class EditField : public QLineEdit {
 public:
  EditField(std::function<void(Qt::FocusReason)> focusedIn, QWidget* parent)
      : QLineEdit(parent), focusedIn_(std::move(focusedIn)) {}

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    focusedIn_(event->reason());
  }

 private:
  std::function<void(Qt::FocusReason)> focusedIn_;
};

// The list box shows that it has the focus with a frame inside its border (the style draws none
// for a list), and its current row with the style's focus rectangle. It has no type-ahead search:
// a selection moves the focus into the edit field, so the keys typed after the one that selected
// a line would go into that line unseen.
class FocusFramedList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  void keyboardSearch(const QString&) override {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  }
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListWidget::focusOutEvent(event);
    viewport()->update();
  }
};

// A label that changes often (another program's class or title) runs to the window's edge, so
// that a new text is not measured to size it, and fills its own background, as the window
// beneath it would: a new text repaints the label alone, not the window and the client area
// under it as well. What shows is the same: the text from the label's left, cut at the window's
// edge, on the window's background.
class OwnBackgroundLabel : public QLabel {
 public:
  explicit OwnBackgroundLabel(QWidget* parent) : QLabel(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.fillRect(event->rect(), palette().brush(backgroundRole()));
    }
    QLabel::paintEvent(event);
  }
};

// The menu bar shows where the keyboard is: Alt makes its first title current and the arrow keys
// move on, and a current title is drawn as the style draws the title of an open menu, since some
// styles mark a title only while its menu is open.
class KeyboardMarkingMenuBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && (item->state & State_Selected) && !(item->state & State_Sunken)) {
      QStyleOptionMenuItem marked(*item);
      marked.state |= State_Sunken;
      QProxyStyle::drawControl(element, &marked, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

Form1Window::Form1Window(double twipsPerPixel, QWidget* parent) : QMainWindow(parent), twips_(twipsPerPixel) {
  // Fixed dialog border with a minimise button and without a maximise button.
  setWindowFlags(Qt::Window);
  MakeFixedSizeWindow(*this, TitleButtons::MinimiseAndClose);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(texts::kCaptionNormal));
  setWindowIcon(ProgramIcon());
  BuildMenus();
  BuildControls();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  activeLabelsPace_.setSingleShot(true);
  connect(&activeLabelsPace_, &QTimer::timeout, this, &Form1Window::ShowActiveLabels);
}

Form1Window::~Form1Window() = default;

void Form1Window::RenderActiveLabels(const Form1Model& model) {
  activeClass_ = model.label6;
  activeTitle_ = model.label8;
  if (activeLabelsPace_.isActive()) return;
  const qint64 since = activeLabelsShown_.isValid() ? activeLabelsShown_.elapsed() : kActiveLabelsPaceMs;
  if (since >= kActiveLabelsPaceMs) {
    ShowActiveLabels();
  } else if (renderedLabel6_.Differs(activeClass_) || renderedLabel8_.Differs(activeTitle_)) {
    activeLabelsPace_.start(static_cast<int>(kActiveLabelsPaceMs - since));
  }
}

void Form1Window::ShowActiveLabels() {
  const bool classChanged = RenderLabel(label6_, activeClass_, renderedLabel6_);
  const bool titleChanged = RenderLabel(label8_, activeTitle_, renderedLabel8_);
  if (classChanged || titleChanged) activeLabelsShown_.start();
}

void Form1Window::BuildControls() {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setFixedSize(twips_.ToPixels(kClientWidth), twips_.ToPixels(kClientHeight));
  client_->setMouseTracking(true);
  client_->installEventFilter(this);
  setCentralWidget(client_);
  const TwipsLayout form(*client_, twips_);
  BuildTopLine();
  BuildEntryEditor(form);
  BuildSetSelectors(form);
  BuildExaminedWindowLabels(form);
  BuildWatchOptions(form);
  BuildButtons(form);
  SetFocusOrder();
}

// Line5: grey, across the top of the client area.
void Form1Window::BuildTopLine() {
  auto* line5 = new QWidget(client_);
  line5->setObjectName(QStringLiteral("Line5"));
  line5->setGeometry(0, 0, twips_.ToPixels(5640), 1);
  line5->setAutoFillBackground(true);
  QPalette linePalette = line5->palette();
  linePalette.setColor(QPalette::Window, kGrey);
  line5->setPalette(linePalette);
}

void Form1Window::BuildEntryEditor(const TwipsLayout& form) {
  form.AddLabel("Label1", texts::kLabel1, 540, 120, 915, 255);
  label4_ = new ClockLineLabel(client_);
  form.Place(*label4_, "Label4", 1680, 120, 3675, 255);
  label4_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTextColour(*label4_, kRed);

  text1_ = new EditField(
      [this](Qt::FocusReason reason) {
        // Focus that comes back with the window's activation or from a menu is no focus change
        // inside the window.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason) {
          return;
        }
        caretAfterFocusIn_ = true;
        if (!rendering_) emit text1GotFocus();
      },
      client_);
  form.Place(*text1_, "Text1", 540, 360, 4815, 285);
  text1_->setText(ToQString(texts::kPromptText));
  SetWidestText(*text1_, ToQString(texts::kPromptText));
  text1_->setCursorPosition(0);
  text1_->setEnabled(false);
  text1_->installEventFilter(this);
  connect(text1_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!rendering_) emit text1Edited(FromQString(text));
  });

  SetTextColour(*form.AddSizedLabel("Label7", texts::kLabel7, 585, 720), kDarkGreen);
  // Until start-up writes the screen size, the hint's form with four digits each: the size of the
  // window's font lets it show whole.
  label2_ = form.AddSizedLabel("Label2",
                               Text(texts::kScreenSizeWidth) + U"0000" + texts::kScreenSizeHeight + U"0000" +
                                   texts::kScreenSizeHint,
                               585, 960);
  SetTextColour(*label2_, kBlue);

  list1_ = new FocusFramedList(client_);
  form.Place(*list1_, "List1", kList1Left, kList1Top, 4815, kList1LaidOutHeight);
  list1_->setSelectionMode(QAbstractItemView::SingleSelection);
  list1_->setSortingEnabled(false);
  list1_->viewport()->installEventFilter(this);
  // A click reports the row; so does a change of row by the keyboard. A click on the row that is
  // already selected reports it again.
  connect(list1_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (rendering_) return;
    // The list box taking the focus makes its first row current without selecting it: that is
    // no selection of the user's.
    if (row >= 0 && !list1_->item(row)->isSelected()) return;
    rowChangedByPress_ = true;
    emit list1Clicked(row);
  });
  connect(list1_, &QListWidget::clicked, this, [this](const QModelIndex& index) {
    if (rendering_ || rowChangedByPress_) return;
    emit list1Clicked(index.row());
  });
}

// Set selectors with their digits.
void Form1Window::BuildSetSelectors(const TwipsLayout& form) {
  optionGroup_ = new QButtonGroup(this);
  optionGroup_->setExclusive(true);
  for (int k = 0; k < 9; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    const int top = kSelectorTop + k * kSelectorStep;
    auto* option = new QRadioButton(client_);
    form.Place(*option, QStringLiteral("Option1_%1").arg(k).toLatin1().constData(), 300, top, 195, 195);
    // The style's circle may be a pixel larger than the laid-out square: grow right and down.
    const QSize circle(option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option),
                       option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, option));
    option->resize(option->size().expandedTo(circle));
    optionGroup_->addButton(option, k);
    connect(option, &QRadioButton::clicked, this, [this, k] {
      if (!rendering_) emit option1Selected(k);
    });
    options_[i] = option;
    const Text digit(1, static_cast<char32_t>(U'1' + k));
    digits_[i] = form.AddSizedLabel(QStringLiteral("Label9_%1").arg(k).toLatin1().constData(), digit, 180, top);
  }
}

// Class and title of the window examined last.
void Form1Window::BuildExaminedWindowLabels(const TwipsLayout& form) {
  label3_ = form.AddSizedLabel("Label3", texts::kLabel3, 540, 3420);
  form.AddSizedLabel("Label5", texts::kLabel5, 540, 3660);
  label6_ = new OwnBackgroundLabel(client_);
  label8_ = new OwnBackgroundLabel(client_);
  for (QLabel* label : {label6_, label8_}) label->setTextFormat(Qt::PlainText);
  form.Place(*label6_, "Label6", 1980, 3420, kClientWidth - 1980, *kMainWindowFontHeights.labels);
  form.Place(*label8_, "Label8", 1980, 3660, kClientWidth - 1980, *kMainWindowFontHeights.labels);
  SetTextColour(*label6_, kMagenta);
  SetTextColour(*label8_, kMagenta);
  // Another window's class and title, of any length: they run to the window's edge.
  MarkForeignText(*label6_);
  MarkForeignText(*label8_);
}

void Form1Window::BuildWatchOptions(const TwipsLayout& form) {
  struct CheckLayout {
    const char32_t* caption;
    int left, top, width;
    bool enabled;
  };
  const std::array<CheckLayout, 6> checks{{
      {texts::kCheck1, 540, 4440, 2055, false},
      {texts::kCheck2, 2640, 3960, 3015, true},
      {texts::kCheck3, 2640, 4200, 3015, true},
      {texts::kCheck4, 540, 3960, 2055, true},
      {texts::kCheck5, 540, 4200, 2055, true},
      {texts::kCheck6, 2640, 4440, 3015, true},
  }};
  for (int n = 1; n <= 6; ++n) {
    const CheckLayout& c = checks[static_cast<std::size_t>(n - 1)];
    auto* box = new QCheckBox(ToQString(c.caption), client_);
    form.Place(*box, QStringLiteral("Check%1").arg(n).toLatin1().constData(), c.left, c.top, c.width, 225);
    box->setEnabled(c.enabled);
    connect(box, &QCheckBox::clicked, this, [this, n](bool checked) {
      if (!rendering_) emit checkClicked(n, checked);
    });
    checks_[static_cast<std::size_t>(n - 1)] = box;
  }
}

// Buttons, numbered as the rules know them, laid out left to right 1, 3, 5, 2, 4.
void Form1Window::BuildButtons(const TwipsLayout& form) {
  struct ButtonLayout {
    const char32_t* caption;
    int left, width;
    bool enabled;
  };
  const std::array<ButtonLayout, 5> buttons{{
      {texts::kCommand1, 540, 720, true},
      {texts::kCommand2, 3900, 720, false},
      {texts::kCommand3, 1260, 1800, false},
      {texts::kCommand4, 4620, 735, false},
      {texts::kCommand5NonTarget, 3060, 840, false},
  }};
  for (int n = 1; n <= 5; ++n) {
    const ButtonLayout& b = buttons[static_cast<std::size_t>(n - 1)];
    QPushButton* button =
        form.AddButton(QStringLiteral("Command%1").arg(n).toLatin1().constData(), b.caption, b.left, 4740, b.width, 315);
    button->setEnabled(b.enabled);
    connect(button, &QPushButton::clicked, this, [this, n] {
      if (!rendering_) emit commandClicked(n);
    });
    commands_[static_cast<std::size_t>(n - 1)] = button;
  }
}

// Keyboard focus in reading order: the edit field, the list box, the set selectors, the check
// boxes of the left column and then of the right one, the buttons from left to right.
void Form1Window::SetFocusOrder() {
  const std::vector<QWidget*> order{
      text1_,       list1_,       options_[0],  options_[1],  options_[2],  options_[3],  options_[4],
      options_[5],  options_[6],  options_[7],  options_[8],  checks_[3],   checks_[4],   checks_[0],
      checks_[1],   checks_[2],   checks_[5],   commands_[0], commands_[2], commands_[4], commands_[1],
      commands_[3],
  };
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QAction* Form1Window::AddItem(QMenu& menu, const char* name, const Text& caption, MenuItem item, int index,
                              bool checkable) {
  QAction* action = menu.addAction(MenuCaption(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, item, index] {
    if (!rendering_) emit menuTriggered(item, index);
  });
  return action;
}

void Form1Window::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto* barStyle = new KeyboardMarkingMenuBarStyle();
  barStyle->setParent(bar);
  bar->setStyle(barStyle);
  auto addMenu = [&](const char* name, const Text& title) {
    QMenu* menu = bar->addMenu(MenuCaption(title));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
  };

  QMenu* opt = addMenu("OPT", texts::kMenuOPT);
  AddItem(*opt, "FONT", texts::kMenuFONT, MenuItem::FONT);
  AddItem(*opt, "LAG", texts::kMenuLAG, MenuItem::LAG);
  AddItem(*opt, "SETNAME", texts::kMenuSETNAME, MenuItem::SETNAME);
  AddItem(*opt, "WGAP", texts::kMenuWGAP, MenuItem::WGAP);
  opt->addSeparator();
  AddItem(*opt, "owari", texts::kMenuOwari, MenuItem::owari);

  QMenu* jotai = addMenu("JOTAI", texts::kMenuJOTAI);
  ICONST_ = AddItem(*jotai, "ICONST", texts::kMenuICONST, MenuItem::ICONST, 0, true);
  HICON_ = AddItem(*jotai, "HICON", texts::kMenuHICON, MenuItem::HICON, 0, true);
  wintask_ = AddItem(*jotai, "wintask", texts::kMenuWintask, MenuItem::wintask, 0, true);
  JIHO_ = AddItem(*jotai, "JIHO", texts::kMenuJIHO, MenuItem::JIHO, 0, true);
  MAXRESET_ = AddItem(*jotai, "MAXRESET", texts::kMenuMAXRESET, MenuItem::MAXRESET, 0, true);

  popup2_ = addMenu("popup2", texts::kMenuPopup2);
  for (int i = 0; i < 9; ++i) {
    pop_[static_cast<std::size_t>(i)] = AddItem(*popup2_, QStringLiteral("pop_%1").arg(i).toLatin1().constData(),
                                                texts::kPopCaptions[i], MenuItem::pop, i, true);
  }

  QMenu* help = addMenu("HELP", texts::kMenuHELP);
  AddItem(*help, "DOC", texts::kMenuDOC, MenuItem::DOC);
  AddItem(*help, "HIST", texts::kMenuHIST, MenuItem::HIST);
  help->addSeparator();
  AddItem(*help, "VERION", texts::kMenuVERION, MenuItem::VERION);

  notices_ = addMenu("NOTICES", texts::kMenuNotices);
  notices_->menuAction()->setVisible(false);

  popup_ = addMenu("popup", texts::kMenuPopup);
  popresize_ = AddItem(*popup_, "popresize", texts::kMenuPopresize, MenuItem::popresize);
  popresize_->setEnabled(false);
  popup_->addSeparator()->setObjectName(QStringLiteral("bar3"));
  AddItem(*popup_, "popexit", texts::kMenuPopexit, MenuItem::popexit);
}

void Form1Window::ApplyFormFont(const Text& face, int pointSize) {
  ApplyFormFontRule(*client_, ToQString(face), pointSize, kMainWindowFontHeights, twips_);
  FollowUp();
}

// The list box gets its final height; the nine selectors are spread along it (the height as the
// list box has it now, in whole twips) and the value labels start right after their caption.
void Form1Window::FollowUp() {
  twips_.SetHeight(*list1_, kList1Height);
  const int listTop = twips_.Top(*list1_);
  const double ninth = twips_.Height(*list1_) / 9.0;
  for (int k = 0; k < 9; ++k) {
    const int top = static_cast<int>(std::lround(listTop + k * ninth + kSelectorOffset));
    twips_.SetTop(*options_[static_cast<std::size_t>(k)], top);
    twips_.SetTop(*digits_[static_cast<std::size_t>(k)], top);
  }
  const int valueLeft = twips_.Left(*label3_) + twips_.Width(*label3_) + kLabel6Gap;
  for (QLabel* label : {label6_, label8_}) {
    twips_.SetLeft(*label, valueLeft);
    label->resize(client_->width() - label->x(), label->height());
  }
}

void Form1Window::Render(const Form1Model& model, const std::vector<Text>& rows, bool rowsUnchanged) {
  rendering_ = true;
  if (renderedCaption_.Changed(model.caption)) {
    const QString caption = ToQString(model.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
  }
  RenderList1(model, rows, rowsUnchanged);
  RenderControls(model);
  RenderMenus(model);
  RenderText1(model);
  RenderWindowState(model);
  rendering_ = false;
  if (stateChangedWhileRendering_) {
    stateChangedWhileRendering_ = false;
    ReportWindowState();
  }
}

void Form1Window::RenderText1(const Form1Model& model) {
  const QSignalBlocker block(text1_);
  SetEnabled(text1_, model.text1Enabled);
  const QString text = ToQString(model.text1);
  bool placeCaret = caretAfterFocusIn_ || lastCaret_ != model.text1Caret;
  if (text1_->text() != text) {
    text1_->setText(text);
    placeCaret = true;
  }
  // A request is honoured once; one made while the field is disabled waits for it to be enabled.
  if (!model.text1Focus) {
    lastFocusRequest_ = false;
  } else if (!lastFocusRequest_ && model.text1Enabled) {
    text1_->setFocus(Qt::OtherFocusReason);
    placeCaret = true;
    lastFocusRequest_ = true;
  }
  if (placeCaret) text1_->setCursorPosition(model.text1Caret);
  lastCaret_ = model.text1Caret;
  caretAfterFocusIn_ = false;
}

void Form1Window::RenderList1(const Form1Model& model, const std::vector<Text>& rows, bool rowsUnchanged) {
  const QSignalBlocker block(list1_);
  const int count = static_cast<int>(rows.size());
  if (rowsUnchanged && renderedRows_.size() != rows.size()) rowsUnchanged = false;
  while (list1_->count() > count) delete list1_->takeItem(list1_->count() - 1);
  renderedRows_.resize(rows.size());
  for (int i = 0; i < count && !rowsUnchanged; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!renderedRows_[at].Changed(rows[at]) && i < list1_->count()) continue;
    const QString row = ToQString(rows[at]);
    if (i < list1_->count()) {
      QListWidgetItem* item = list1_->item(i);
      if (item->text() != row) item->setText(row);
    } else {
      list1_->addItem(row);
    }
  }
  const int selected = model.list1Selected >= 0 && model.list1Selected < count ? model.list1Selected : -1;
  if (selected < 0) {
    if (!list1_->selectedItems().isEmpty()) list1_->clearSelection();
    // While the list box has the focus its current row stays in sight, unselected.
    if (list1_->currentRow() != -1 && !list1_->hasFocus()) list1_->setCurrentRow(-1);
  } else if (list1_->currentRow() != selected || !list1_->item(selected)->isSelected()) {
    list1_->setCurrentRow(selected);
  }
  // Like the edit field's, a request is honoured once.
  if (model.list1Focus && !lastListFocusRequest_) list1_->setFocus(Qt::OtherFocusReason);
  lastListFocusRequest_ = model.list1Focus;
}

void Form1Window::RenderControls(const Form1Model& model) {
  SetEnabled(commands_[1], model.command2Enabled);
  SetEnabled(commands_[2], model.command3Enabled);
  SetEnabled(commands_[3], model.command4Enabled);
  SetEnabled(commands_[4], model.command5Enabled);
  if (renderedCommand5_.Changed(model.command5Caption)) {
    const QString command5 = ToQString(model.command5Caption);
    if (commands_[4]->text() != command5) {
      commands_[4]->setText(command5);
      FitCaption(*commands_[4]);
    }
  }

  RenderLabel(label2_, model.label2, renderedLabel2_);
  clockText_ = ToQString(model.label4);
  RenderClock();
  RenderActiveLabels(model);

  const std::array<const ControlState*, 6> states{&model.check1, &model.check2, &model.check3,
                                                  &model.check4, &model.check5, &model.check6};
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    SetChecked(checks_[i], states[i]->checked);
    SetEnabled(checks_[i], states[i]->enabled);
  }

  const int selected = model.option1Selected;
  if (selected >= 0 && selected < 9) {
    SetChecked(options_[static_cast<std::size_t>(selected)], true);
  } else if (optionGroup_->checkedButton()) {
    // An exclusive group cannot be emptied button by button.
    optionGroup_->setExclusive(false);
    for (QRadioButton* option : options_) SetChecked(option, false);
    optionGroup_->setExclusive(true);
  }
}

// The clock line changes every second: it is set only while the window can be seen, and catches
// up when the window shows again, so that a hidden or minimised window costs no drawing.
void Form1Window::RenderClock() {
  if (!isVisible() || isMinimized()) return;
  label4_->SetLine(clockText_);
}

void Form1Window::RenderMenus(const Form1Model& model) {
  auto caption = renderedMenuCaptions_.begin();
  for (std::size_t i = 0; i < pop_.size(); ++i) RenderItem(pop_[i], model.pop[i], *caption++);
  RenderItem(ICONST_, model.ICONST, *caption++);
  RenderItem(HICON_, model.HICON, *caption++);
  RenderItem(wintask_, model.wintask, *caption++);
  RenderItem(JIHO_, model.JIHO, *caption++);
  RenderItem(MAXRESET_, model.MAXRESET, *caption++);
  RenderItem(popresize_, model.popresize, *caption++);
  if (popup_->menuAction()->isVisible() != model.popupInMenuBar) popup_->menuAction()->setVisible(model.popupInMenuBar);
  if (popup2_->menuAction()->isVisible() != model.popup2InMenuBar) {
    popup2_->menuAction()->setVisible(model.popup2InMenuBar);
  }
  if (renderedNotices_ != model.notices) {
    renderedNotices_ = model.notices;
    notices_->clear();
    for (std::size_t i = 0; i < model.notices.size(); ++i) {
      AddItem(*notices_, QStringLiteral("notice_%1").arg(i).toLatin1().constData(), model.notices[i], MenuItem::notice,
              static_cast<int>(i));
    }
    notices_->menuAction()->setVisible(!model.notices.empty());
  }
}

void Form1Window::RenderWindowState(const Form1Model& model) {
  if (model.hidden) {
    if (isVisible()) hide();
    return;
  }
  if (!isVisible()) {
    ShowInState(model.showState);
  } else if (model.showState == WindowShowState::Minimised) {
    if (!isMinimized()) showMinimized();
  } else if (isMinimized()) {
    showNormal();
  }
}

void Form1Window::ShowInState(WindowShowState state) {
  const bool minimised = state == WindowShowState::Minimised;
  // The window manager reads the initial state when the window is mapped. Qt's own way to a
  // minimised first showing maps the window in the normal state (its geometry set on showing
  // resets its hints) and marks it hidden all the same.
  if (SetInitialStateIconic(*this, minimised) && minimised) {
    iconicShowPending_ = true;
    stateReading_.MinimisedShowingAsked();
    show();
  } else if (minimised) {
    showMinimized();
  } else {
    showNormal();
  }
}

void Form1Window::ReportWindowState() {
  if (rendering_) {
    stateChangedWhileRendering_ = true;
    return;
  }
  // The window manager's unmap comes as an expose event; the reading says when to look again in
  // case none comes.
  const WindowStateReading::Reading reading = stateReading_.Read(isMinimized(), IsViewable(*this));
  if ((reading.state == WindowShowState::Minimised || reading.minimiseAgain) && iconicShowPending_) {
    // Taken minimised, or about to be asked again: a later mapping (a second start showing it)
    // is a normal one.
    iconicShowPending_ = false;
    SetInitialStateIconic(*this, false);
  }
  if (reading.minimiseAgain) showMinimized();
  if (reading.lookAgain)
    QTimer::singleShot(WindowStateReading::kRecheckMilliseconds, this, [this] { ReportWindowState(); });
  if (reading.changed) emit windowStateChanged(reading.state);
}

bool Form1Window::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text1_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!rendering_) emit text1ArrowKey(key == Qt::Key_Up ? kKeyUp : kKeyDown);
        return true;
      }
    }
  } else if (list1_ && watched == list1_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) rowChangedByPress_ = false;
  } else if (watched == windowHandle() && event->type() == QEvent::Expose) {
    ReportWindowState();
  } else if (watched == client_ && event->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    emit mouseMoved(at.x() * twips_.PerPixel(), at.y() * twips_.PerPixel());
  }
  return QMainWindow::eventFilter(watched, event);
}

void Form1Window::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    RenderClock();
    ReportWindowState();
  }
}

// The first showing reports the state too, as every later change does.
void Form1Window::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  RenderClock();
  if (!exposeWatched_ && windowHandle()) {
    // Mapping and unmapping reach the window as expose events.
    windowHandle()->installEventFilter(this);
    exposeWatched_ = true;
  }
  if (!stateReading_.Reported() && !iconicShowPending_) ReportWindowState();
}

void Form1Window::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

}  // namespace tarvik
