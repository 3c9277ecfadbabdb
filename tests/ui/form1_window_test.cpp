/*
 * Drives a Form1Window through Qt and checks both directions of its work: Render carries a
 * Form1Model and the list rows into the widgets, and signals carry what the user does back out.
 * Widgets, menus and actions are looked up by object name, so renaming one in the window breaks
 * the tests that use it. Positions are compared in pixels against figures worked out in twips.
 * Tests that depend on keys, focus or painting first bring the window up with ShowActive, while
 * others read widget state directly. Where behaviour depends on time, the tests let Qt's event
 * loop run, so the order of Render, wait and check matters.
 */
#include "ui/main/form1_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <map>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QElapsedTimer>
#include <QTest>
#include <string>

#include "platform/qt/qt_japanese.h"
#include "platform/qt/qt_text.h"
#include "resources/texts.h"
#include "ui/main/clock_line_label.h"
#include "ui/qt_test_app.h"

namespace tarvik {
namespace {

// Gives each test a window of its own. The constructor body runs after both members are built, so
// the Japanese face is substituted once the window already exists; tests that depend on the
// program font call ApplyFormFont themselves.
class Form1WindowTest : public ::testing::Test {
 protected:
  Form1WindowTest() : app_(testing::TestApplication()) {
    SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  }

  // Searches the whole widget tree below the window, menus and actions included. It records the
  // failure with ADD_FAILURE because the ASSERT macros return nothing and cannot stand in a
  // function that returns a value; the caller still receives the null pointer.
  template <typename W>
  W* Find(const char* name) {
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no " << name;
    return w;
  }
  QAction* Action(const char* name) { return Find<QAction>(name); }

  // Key events and focus need an active window, not just a visible one, so this waits for exposure
  // and then for activation. A failed ASSERT here leaves only this helper, not the test that
  // called it.
  void ShowActive() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Must stay declared before the window: members are built in the order of declaration, and Qt
  // allows no widget before the application object exists.
  QApplication& app_;
  // Fifteen twips to the pixel, fixed here so that the expected pixel figures do not depend on the
  // screen: a client area 5730 twips wide becomes 5730 / 15 = 382 pixels.
  Form1Window window{15};
};

struct Geometry {
  const char* name;
  QRect rect;
};

// The client size and one selector are checked as first laid out, the rest after the program font
// is applied. Option1_8 shows the difference: it starts at 208 and stands at 209 afterwards.
TEST_F(Form1WindowTest, ControlsStandAtTheirTwipPositionsAfterTheProgramFont) {
  EXPECT_EQ(Find<QWidget>("client")->size(), QSize(382, 347));  // 5730 x 5205 twips
  EXPECT_EQ(Find<QWidget>("Option1_8")->y(), 208);                // laid out: 3120 twips
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  // Each rectangle is the twip figure divided by 15 and rounded: Text1 is 540 / 15 = 36, 360 / 15
  // = 24, 4815 / 15 = 321 and 285 / 15 = 19. Coordinates are relative to the parent widget.
  const Geometry expected[] = {
      {"Text1", {36, 24, 321, 19}},      // 540, 360, 4815 x 285
      {"List1", {36, 80, 321, 143}},     // height 2140 twips: 142.7 pixels
      {"Command4", {308, 316, 49, 21}},  // 4620, 4740, 735 x 315
      {"Check2", {176, 264, 201, 15}},   // 2640, 3960, 3015 x 225
      {"Label1", {36, 8, 61, 15}},       // labels are 220 twips high
      {"Label4", {112, 8, 245, 15}},
  };
  for (const Geometry& g : expected) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(Find<QWidget>(g.name)->geometry(), g.rect);
  }
  // Selectors: 1200 + k x 2145 / 9 + 30 twips, the list's height read back; 195 twips square, or
  // as large as the style's circle.
  const struct {
    // The height read back is the rounded one, 143 pixels or 2145 twips, not the 2140 asked for.
    // For k = 4 that gives 1200 + 953.3 + 30 = 2183.3 twips, or 145.6 pixels, hence 146; k = 8
    // gives 3136.7 twips, hence 209.
    const char* option;
    const char* digit;
    int top;
  } selectors[] = {{"Option1_0", "Label9_0", 82}, {"Option1_4", "Label9_4", 146}, {"Option1_8", "Label9_8", 209}};
  for (const auto& s : selectors) {
    SCOPED_TRACE(s.option);
    auto* option = Find<QRadioButton>(s.option);
    EXPECT_EQ(option->pos(), QPoint(20, s.top));
    const int circle = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option);
    // 195 / 15 = 13 pixels is the least size; a style with a larger indicator makes the button
    // grow so that the circle is not cut off.
    EXPECT_EQ(option->width(), std::max(13, circle));
    EXPECT_EQ(option->height(), option->width());
    EXPECT_EQ(Find<QWidget>(s.digit)->pos(), QPoint(12, s.top));
  }
  auto* label3 = Find<QLabel>("Label3");
  // The label is exactly as wide as its text needs in the current font. Label6 and Label8 are
  // placed from that width, so their positions cannot be fixed numbers.
  EXPECT_EQ(label3->width(), label3->sizeHint().width());
  // 540 + width + 10 twips: 10 twips round up to one pixel from 540.
  EXPECT_EQ(Find<QWidget>("Label6")->x(), label3->x() + label3->width() + 1);
  EXPECT_EQ(Find<QWidget>("Label8")->x(), Find<QWidget>("Label6")->x());
  EXPECT_EQ(Find<QWidget>("Text1")->font().pointSize(), 9);
}

// One expected menu entry. For a separator the caption and the checkable flag are not compared.
struct ExpectedItem {
  const char* name;  // nullptr: a separator
  const char32_t* caption;
  bool checkable;
};

struct ExpectedMenu {
  const char* name;
  const char32_t* title;
  std::vector<ExpectedItem> items;
};

TEST_F(Form1WindowTest, MenusAndItemsInOrderWithTheirCaptions) {
  // Only the first set's caption is written out in full; the other eight use ditto marks. The
  // entries hold bare pointers, so the texts they point to have to outlive the list.
  std::vector<ExpectedItem> pops{{"pop_0", U"設定 １ に 変更", true}};
  const char32_t* const dittos[] = {U"設定 ２    〃", U"設定 ３    〃", U"設定 ４    〃", U"設定 ５    〃",
                                    U"設定 ６    〃", U"設定 ７    〃", U"設定 ８    〃", U"設定 ９    〃"};
  static const char* const names[] = {"pop_1", "pop_2", "pop_3", "pop_4", "pop_5", "pop_6", "pop_7", "pop_8"};
  for (int i = 0; i < 8; ++i) pops.push_back({names[i], dittos[i], true});
  const std::vector<ExpectedMenu> expected{
      {"OPT", U"ｵﾌﾟｼｮﾝ設定",
       {{"FONT", U"フォント設定...", false},
        {"LAG", U"遅延時間設定...", false},
        {"SETNAME", U"設定名称変更...", false},
        {"WGAP", U"ｳｨﾝﾄﾞｳｽﾞﾚ設定...", false},
        {nullptr, U"", false},
        {"owari", U"Tarvik32の終了", false}}},
      {"JOTAI", U"状態設定",
       {{"ICONST", U"起動時ｱｲｺﾝ化", true},
        {"HICON", U"ｱｲｺﾝの非表示", true},
        {"wintask", U"ﾀｽｸﾄﾚｲの表示", true},
        {"JIHO", U"時刻表示機能", true},
        {"MAXRESET", U"最大化の解除", true}}},
      {"popup2", U"設定切替", pops},
      {"HELP", U"ﾍﾙﾌﾟ",
       {{"DOC", U"取扱い説明", false},
        {"HIST", U"ヒストリー", false},
        {nullptr, U"", false},
        {"VERION", U"ﾊﾞｰｼﾞｮﾝ 情報", false}}},
      // Its items are the notices that last; without any it is not in the bar.
      {"NOTICES", texts::kMenuNotices, {}},
      {"popup", U"PopUp",
       {{"popresize", U"元のサイズに戻す", false},
        {"bar3", U"", false},
        {"popexit", U"Tarvik32の終了", false}}},
  };
  const QList<QAction*> menus = window.menuBar()->actions();
  // The comparison below goes by position, so a differing count has to stop the test before an
  // index runs past the end. The bar's action list includes hidden menus, which is why NOTICES is
  // counted.
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    const ExpectedMenu& e = expected[m];
    SCOPED_TRACE(e.name);
    QMenu* menu = menus[static_cast<qsizetype>(m)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QString::fromLatin1(e.name));
    EXPECT_EQ(menu->title(), ToQString(e.title));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(e.items.size()));
    for (std::size_t i = 0; i < e.items.size(); ++i) {
      const ExpectedItem& x = e.items[i];
      QAction* item = items[static_cast<qsizetype>(i)];
      // Separators come in two kinds: those without a name, and bar3, which carries an object name
      // that is checked as well.
      if (!x.name || std::string(x.name) == "bar3") {
        EXPECT_TRUE(item->isSeparator()) << i;
        if (x.name) {
          EXPECT_EQ(item->objectName(), QString::fromLatin1(x.name));
        }
        continue;
      }
      EXPECT_EQ(item->objectName(), QString::fromLatin1(x.name));
      EXPECT_EQ(item->text(), ToQString(x.caption));
      EXPECT_EQ(item->isCheckable(), x.checkable) << x.name;
    }
  }
  EXPECT_EQ(window.PopupMenu()->objectName(), QStringLiteral("popup"));
  EXPECT_EQ(window.Popup2Menu()->objectName(), QStringLiteral("popup2"));
  // Index 4 is NOTICES, which has no items here. It keeps its place among the bar's actions and is
  // only made invisible.
  EXPECT_FALSE(menus[4]->isVisible());
}

// Labels, captions and rows can hold text that looks like markup or a mnemonic. Left to itself,
// QLabel would take such text for rich text, and an action would swallow the ampersand.
TEST_F(Form1WindowTest, ForeignTextsShowLiterally) {
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  Form1Model model;
  model.label6 = U"<b>x</b>";
  model.label8 = U"<i>&amp;</i>";
  model.pop[3].caption = U"A&B";
  window.Render(model, {U"0000,0000,0000,0000:<b>row</b>"});
  for (const char* name : {"Label6", "Label8"}) {
    auto* label = Find<QLabel>(name);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The literal text, markup included, with room for all of it up to the window's edge.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin(), label->width());
    // The label reaches to the right edge of the client area, so its width does not depend on the
    // text it holds.
    EXPECT_EQ(label->x() + label->width(), window.centralWidget()->width());
  }
  EXPECT_EQ(Find<QLabel>("Label8")->text(), QStringLiteral("<i>&amp;</i>"));
  EXPECT_EQ(Find<QLabel>("Label6")->text(), QStringLiteral("<b>x</b>"));
  // Qt derives iconText from the action's text by stripping mnemonic marks. An unescaped A&B would
  // come out as AB, so getting A&B back shows that the ampersand was escaped.
  EXPECT_EQ(Action("pop_3")->iconText(), QStringLiteral("A&B"));  // shown text, without mnemonic
  EXPECT_EQ(Find<QListWidget>("List1")->item(0)->text(), QStringLiteral("0000,0000,0000,0000:<b>row</b>"));
}

// The class name and title of the window examined last follow every window the watch looks at:
// a change after a quiet moment shows at once, the next ones half a second after it at the
// soonest, the model's latest then.
TEST_F(Form1WindowTest, ActiveClassAndTitleShowAtOnceAndThenAtAPace) {
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  auto* className = Find<QLabel>("Label6");
  auto* title = Find<QLabel>("Label8");
  Form1Model model;
  model.label6 = U"first class";
  model.label8 = U"first";
  window.Render(model, {});
  // Started just after the first texts were shown, so it measures from the moment the pace began.
  QElapsedTimer shown;
  shown.start();
  EXPECT_EQ(className->text(), QStringLiteral("first class"));
  EXPECT_EQ(title->text(), QStringLiteral("first"));

  model.label8 = U"second";
  // Two changes follow at once, both inside the pace. Neither may show yet, and when the pace is
  // over the label has to hold the later one.
  window.Render(model, {});
  model.label6 = U"third class";
  model.label8 = U"the third and longest title";
  window.Render(model, {});
  EXPECT_EQ(title->text(), QStringLiteral("first")) << "shown again before the pace";
  EXPECT_TRUE(QTest::qWaitFor([&] { return title->text() == QStringLiteral("the third and longest title"); }, 3000));
  // Below the half second on purpose: the stopwatch starts slightly after the first showing, and
  // timers may fire a little early.
  EXPECT_GE(shown.elapsed(), 450);
  // The class name was held back together with the title and has to appear with it, not after a
  // pace of its own.
  EXPECT_EQ(className->text(), QStringLiteral("third class"));

  // Renders that change neither text hold nothing back: a change after the pace shows at once.
  window.Render(model, {});
  // 600 ms is longer than the pace. The render after the wait changes nothing; if it started the
  // pace again, the title fourth would be held back and the check at the end would fail.
  QTest::qWait(600);
  window.Render(model, {});
  model.label8 = U"fourth";
  window.Render(model, {});
  EXPECT_EQ(title->text(), QStringLiteral("fourth"));
}

// A new class or title repaints its own label and nothing beneath it, and the label's blank part
// shows the window's background as before.
TEST_F(Form1WindowTest, ANewTitleRepaintsItsLabelAlone) {
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  Form1Model model;
  model.hidden = false;
  model.label6 = U"bench.Bench";
  model.label8 = U"BenchTarget churn 9";
  window.Render(model, {});
  ShowActive();
  auto* className = Find<QLabel>("Label6");
  auto* title = Find<QLabel>("Label8");
  // Counts paint events per watched object. The filter returns false so that each event still
  // reaches its widget; returning true would suppress the painting being measured. A widget
  // without an entry reads as zero.
  struct PaintCount : QObject {
    std::map<QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints[watched];
      return false;
    }
  } count;
  // The label with the class name is not under the title but beside it in the layout. It is
  // watched too, since a change to the title alone must leave it unpainted.
  QWidget* beneath[] = {&window, window.centralWidget(), className};
  for (QWidget* w : beneath) w->installEventFilter(&count);
  title->installEventFilter(&count);
  // After the pace, so that the change shows at once.
  QTest::qWait(600);
  // Longer, as long, shorter.
  for (const char32_t* next : {U"BenchTarget churn 10", U"BenchTarget churn 11", U"Short"}) {
    SCOPED_TRACE(ToQString(next).toStdString());
    // Cleared right before the render, so the counts belong to this one change and not to the
    // first showing or the title before.
    count.paints.clear();
    model.label8 = next;
    window.Render(model, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.paints[title] > 0; }, 2000));
    for (QWidget* w : beneath) EXPECT_EQ(count.paints[w], 0) << w->objectName().toStdString();
    // Lets the pace run out again; otherwise the next title would be held back instead of showing
    // at once.
    QTest::qWait(600);
  }
  // On the screen as the window drawn afresh: nothing of the longer titles before is left, and
  // the label's blank part is the window's background.
  const QRect line = title->geometry().translated(window.centralWidget()->mapTo(&window, QPoint(0, 0)));
  // window.grab paints the window anew, whereas grabWindow below reads what is really on the
  // screen. Both are converted to one pixel format because images in different formats would not
  // compare reliably.
  const QImage fresh = window.grab(line).toImage().convertToFormat(QImage::Format_RGB32);
  // Polled rather than compared once, because the window system may put the painted result on the
  // screen a little later.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return window.screen()->grabWindow(window.winId(), line.x(), line.y(), line.width(), line.height())
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32) == fresh;
      },
      2000));
  const QImage shown = window.grab().toImage();
  // Compares the label's own corner pixel with the pixel just left of it, which lies outside the
  // label. They match only if the label leaves the window's background showing there.
  EXPECT_EQ(shown.pixel(line.topLeft()), shown.pixel(line.topLeft() - QPoint(1, 0)));
}

// Everything the model holds reaches the widgets, and back again, without a signal.
TEST_F(Form1WindowTest, RenderShowsTheModelAndReportsNothing) {
  int reported = 0;
  // Qt lets a slot take fewer arguments than its signal, so this one lambda can count all seven
  // signals whatever they carry.
  auto count = [&] { ++reported; };
  QObject::connect(&window, &Form1Window::text1Edited, count);
  QObject::connect(&window, &Form1Window::text1GotFocus, count);
  QObject::connect(&window, &Form1Window::list1Clicked, count);
  QObject::connect(&window, &Form1Window::commandClicked, count);
  QObject::connect(&window, &Form1Window::checkClicked, count);
  QObject::connect(&window, &Form1Window::option1Selected, count);
  QObject::connect(&window, &Form1Window::menuTriggered, count);

  // A model with many settings moved at once. Rendering it and then a default model shows that
  // Render also clears, disables and restores, and does not only switch things on.
  Form1Model changed;
  changed.caption = texts::kCaptionMinimised;
  changed.text1 = U"0100,0200,0300,0400:b";
  changed.text1Enabled = true;
  changed.list1Selected = 1;
  changed.command2Enabled = changed.command3Enabled = changed.command4Enabled = changed.command5Enabled = true;
  changed.command5Caption = texts::kCommand5Target;
  changed.label2 = U"Screen Width = 1024 , Height = 0768    数値は必ず４桁";
  changed.label4 = U"              2024-01-02  03:04:05 pm";
  changed.check1 = {true, true};
  changed.check2 = {false, false};
  changed.check3.checked = changed.check4.checked = changed.check6.checked = true;
  changed.option1Selected = 4;
  changed.pop[4].checked = true;
  changed.pop[0].caption = U"会社";
  changed.ICONST.checked = changed.MAXRESET.checked = true;
  changed.popresize.enabled = true;
  changed.popupInMenuBar = false;
  changed.popup2InMenuBar = false;
  const std::vector<Text> rows{U"0000,0000,0000,0000:a", U"0100,0200,0300,0400:b", U"*******************:c"};

  // Compares each widget with the model rather than with fixed values, so the same check serves
  // both renders. It returns nothing, which is what allows ASSERT_EQ inside it.
  const auto expectShown = [&](const Form1Model& m, const std::vector<Text>& r) {
    EXPECT_EQ(window.windowTitle(), ToQString(m.caption));
    auto* text1 = Find<QLineEdit>("Text1");
    EXPECT_EQ(text1->text(), ToQString(m.text1));
    EXPECT_EQ(text1->isEnabled(), m.text1Enabled);
    auto* list1 = Find<QListWidget>("List1");
    ASSERT_EQ(list1->count(), static_cast<int>(r.size()));
    for (int i = 0; i < list1->count(); ++i) EXPECT_EQ(list1->item(i)->text(), ToQString(r[std::size_t(i)]));
    EXPECT_EQ(list1->currentRow(), m.list1Selected);
    // The current row and the selection are separate in Qt. With list1Selected at -1 there must be
    // no selected item either.
    EXPECT_EQ(list1->selectedItems().size(), m.list1Selected >= 0 ? 1 : 0);
    // Command1 has no enabled flag among these; it is expected to be usable whatever the model
    // says.
    const bool commands[] = {true, m.command2Enabled, m.command3Enabled, m.command4Enabled, m.command5Enabled};
    for (int n = 1; n <= 5; ++n) {
      // The byte array made by toLatin1 lives until the end of the full expression, long enough
      // for Find to use the name.
      EXPECT_EQ(Find<QPushButton>(QStringLiteral("Command%1").arg(n).toLatin1())->isEnabled(), commands[n - 1]) << n;
    }
    EXPECT_EQ(Find<QPushButton>("Command5")->text(), ToQString(m.command5Caption));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), ToQString(m.label2));
    EXPECT_EQ(Find<ClockLineLabel>("Label4")->Line(), ToQString(m.label4));
    const ControlState* checks[] = {&m.check1, &m.check2, &m.check3, &m.check4, &m.check5, &m.check6};
    for (int n = 1; n <= 6; ++n) {
      auto* box = Find<QCheckBox>(QStringLiteral("Check%1").arg(n).toLatin1());
      EXPECT_EQ(box->isChecked(), checks[n - 1]->checked) << n;
      EXPECT_EQ(box->isEnabled(), checks[n - 1]->enabled) << n;
    }
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(k).toLatin1())->isChecked(),
                k == m.option1Selected) << k;
      QAction* pop = Action(QStringLiteral("pop_%1").arg(k).toLatin1());
      EXPECT_EQ(pop->isChecked(), m.pop[std::size_t(k)].checked) << k;
      EXPECT_EQ(pop->text(), ToQString(m.pop[std::size_t(k)].caption)) << k;
    }
    EXPECT_EQ(Action("ICONST")->isChecked(), m.ICONST.checked);
    EXPECT_EQ(Action("MAXRESET")->isChecked(), m.MAXRESET.checked);
    EXPECT_EQ(Action("HICON")->isChecked(), m.HICON.checked);
    EXPECT_EQ(Action("popresize")->isEnabled(), m.popresize.enabled);
    EXPECT_EQ(window.PopupMenu()->menuAction()->isVisible(), m.popupInMenuBar);
    EXPECT_EQ(window.Popup2Menu()->menuAction()->isVisible(), m.popup2InMenuBar);
  };

  window.Render(changed, rows);
  expectShown(changed, rows);
  const Form1Model initial;
  window.Render(initial, {});
  expectShown(initial, {});
  // Setting text, check marks or a row in code makes Qt's widgets emit change signals of their
  // own. None of them may pass for a user action, in either render.
  EXPECT_EQ(reported, 0);
}

// The model's caret and focus act as requests, each carried out once. Rendering the same model
// again must not pull the caret or the focus back from where the user has put it.
TEST_F(Form1WindowTest, CaretAndFocusFollowTheModelWithoutUndoingTheUsersCaret) {
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  ShowActive();
  int gotFocus = 0;
  QObject::connect(&window, &Form1Window::text1GotFocus, [&] { ++gotFocus; });
  auto* text1 = Find<QLineEdit>("Text1");
  auto* list1 = Find<QListWidget>("List1");
  const std::vector<Text> rows{U"0100,0200,0300,0400:title"};
  Form1Model m;
  m.list1Selected = 0;
  m.text1 = rows[0];
  // Four groups of four digits and three commas make 19 characters and the colon makes 20, so
  // position 20 is the start of the title.
  m.text1Caret = 20;
  m.text1Focus = true;
  list1->setFocus();
  window.Render(m, rows);
  EXPECT_TRUE(list1->hasFocus());  // a disabled field cannot take it yet
  // The earlier request was not used up while the field was disabled, so enabling the field is
  // enough for this render to carry it out.
  m.text1Enabled = true;
  window.Render(m, rows);
  EXPECT_TRUE(text1->hasFocus());
  EXPECT_EQ(text1->cursorPosition(), 20);
  EXPECT_EQ(gotFocus, 0);  // the focus the model asked for is no user action

  text1->setCursorPosition(3);  // the user moves the caret; the model still says 20
  window.Render(m, rows);
  EXPECT_EQ(text1->cursorPosition(), 3);

  list1->setFocus();
  window.Render(m, rows);  // the same request again is no new request
  EXPECT_TRUE(list1->hasFocus());
  // A request counts as new only when the flag goes from false to true, so it has to be rendered
  // as false once in between. The new request also moves the caret from 3 back to 20.
  m.text1Focus = false;
  window.Render(m, rows);
  m.text1Focus = true;
  window.Render(m, rows);
  EXPECT_TRUE(text1->hasFocus());
  EXPECT_EQ(text1->cursorPosition(), 20);

  m.text1 = U"0100,0200,0300,0400:other";  // a new text places the model's caret
  // Moved away first, so that finding 20 afterwards can only be the work of the render.
  text1->setCursorPosition(2);
  window.Render(m, rows);
  EXPECT_EQ(text1->cursorPosition(), 20);
}

// Every user action reports itself with what the rules need.
TEST_F(Form1WindowTest, UserActionsAreReported) {
  // Each signal writes a line to one log, so the final comparison checks the order of the reports
  // and the absence of extra ones as well as their values.
  window.ApplyFormFont(texts::kDefaultFontFace, 9);
  std::vector<std::string> log;
  auto note = [&](std::string s) { log.push_back(std::move(s)); };
  QObject::connect(&window, &Form1Window::text1Edited, [&](const Text& t) { note("edited " + text::ToUtf8(t)); });
  QObject::connect(&window, &Form1Window::text1GotFocus, [&] { note("focus"); });
  QObject::connect(&window, &Form1Window::text1ArrowKey, [&](int k) { note("key " + std::to_string(k)); });
  QObject::connect(&window, &Form1Window::list1Clicked, [&](int r) { note("row " + std::to_string(r)); });
  QObject::connect(&window, &Form1Window::commandClicked, [&](int n) { note("command " + std::to_string(n)); });
  QObject::connect(&window, &Form1Window::checkClicked,
          [&](int n, bool c) { note("check " + std::to_string(n) + (c ? " on" : " off")); });
  QObject::connect(&window, &Form1Window::option1Selected, [&](int i) { note("option " + std::to_string(i)); });
  QObject::connect(&window, &Form1Window::menuTriggered, [&](Form1Window::MenuItem item, int index) {
    note(std::string("menu ") + QMetaEnum::fromType<Form1Window::MenuItem>().valueToKey(int(item)) + " " +
         std::to_string(index));
  });
  QObject::connect(&window, &Form1Window::windowStateChanged,
          [&](WindowShowState s) { note(s == WindowShowState::Minimised ? "minimised" : "normal"); });
  QObject::connect(&window, &Form1Window::closeRequested, [&] { note("close"); });
  QObject::connect(&window, &Form1Window::mouseMoved, [&](double x, double y) {
    note("mouse " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  });

  Form1Model m;
  m.text1 = U"abc";
  m.text1Caret = 3;
  m.text1Enabled = true;
  const std::vector<Text> rows{U"0000,0000,0000,0000:a", U"0000,0000,0000,0000:b"};
  window.Render(m, rows);
  ShowActive();
  EXPECT_EQ(log, std::vector<std::string>{"normal"});  // the first showing
  // The first showing has been checked; from here on the log holds only what the actions below
  // cause.
  log.clear();

  auto* list1 = Find<QListWidget>("List1");
  // visualItemRect answers in viewport coordinates, so the clicks go to the viewport and not to
  // the list box itself.
  const QPoint row1 = list1->visualItemRect(list1->item(1)).center();
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, row1);
  // Clicking a row that is already selected changes no selection, yet it must be reported; a
  // handler tied to selection changes would miss it.
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, row1);  // the selected row again
  auto* text1 = Find<QLineEdit>("Text1");
  QTest::mouseClick(text1, Qt::LeftButton, {}, QPoint(text1->width() - 3, text1->height() / 2));
  QTest::keyClick(text1, Qt::Key_End);
  QTest::keyClick(text1, Qt::Key_X);
  // Up and Down are reported as 38 and 40, which are not Qt's own key values, so the window
  // translates them.
  QTest::keyClick(text1, Qt::Key_Up);
  QTest::keyClick(text1, Qt::Key_Down);
  EXPECT_EQ(text1->text(), QStringLiteral("abcx"));
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);  // disabled: nothing
  QTest::mouseClick(Find<QCheckBox>("Check3"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>("Check3"), Qt::LeftButton);
  QTest::mouseClick(Find<QRadioButton>("Option1_4"), Qt::LeftButton);
  // The entries of the pop group share one menu item and differ by index, here 2. The single items
  // report index 0.
  Action("pop_2")->trigger();
  Action("ICONST")->trigger();
  Action("owari")->trigger();
  // The position is reported in twips: 2 x 15 = 30 and 340 x 15 = 5100.
  QTest::mouseMove(Find<QWidget>("client"), QPoint(2, 340));
  // Closing only reports the request; the window stays open.
  window.close();
  EXPECT_TRUE(window.isVisible());  // the rules end the program
  window.showMinimized();
  window.showNormal();

  const std::vector<std::string> expected{
      "row 1", "row 1", "focus", "edited abcx", "key 38", "key 40", "command 1", "check 3 on", "check 3 off",
      "option 4", "menu pop 2", "menu ICONST 0", "menu owari 0", "mouse 30 5100", "close", "minimised", "normal",
  };
  // There is no wait before this, so both changes of state have to be reported from within
  // showMinimized and showNormal.
  EXPECT_EQ(log, expected);
}

TEST_F(Form1WindowTest, RenderShowsMinimisesAndHidesTheWindow) {
  std::vector<WindowShowState> reported;
  QObject::connect(&window, &Form1Window::windowStateChanged, [&](WindowShowState s) { reported.push_back(s); });
  Form1Model m;
  m.hidden = true;
  window.Render(m, {});
  EXPECT_FALSE(window.isVisible());
  m.hidden = false;
  // Unhiding and minimising arrive in one render, so the window has to come up already minimised.
  m.showState = WindowShowState::Minimised;
  window.Render(m, {});
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMinimized());
  m.hidden = true;
  window.Render(m, {});
  EXPECT_FALSE(window.isVisible());
  m.hidden = false;
  m.showState = WindowShowState::Normal;
  window.Render(m, {});
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  // Hiding and showing again add no reports of their own; only the two states the window took on
  // appear, each once.
  EXPECT_EQ(reported, (std::vector<WindowShowState>{WindowShowState::Minimised, WindowShowState::Normal}));
}

// The clock line changes every second; a hidden or minimised window leaves it alone and shows
// the latest time as soon as it can be seen again.
TEST_F(Form1WindowTest, TheClockLineIsSetOnlyWhileTheWindowCanBeSeen) {
  auto* label4 = Find<ClockLineLabel>("Label4");
  Form1Model m;
  m.hidden = true;
  m.label4 = U"              2024-01-02  03:04:05 pm";
  window.Render(m, {});
  // The line is still empty, so the hidden window did not take over the time it was given.
  EXPECT_EQ(label4->Line(), QString());
  m.hidden = false;
  window.Render(m, {});
  EXPECT_EQ(label4->Line(), ToQString(m.label4));

  m.showState = WindowShowState::Minimised;
  window.Render(m, {});
  ASSERT_TRUE(window.isMinimized());
  // Read from the label rather than assumed, so the next check asks only that the line stays as it
  // is while minimised.
  const QString minimisedAt = label4->Line();
  m.label4 = U"              2024-01-02  03:04:06 pm";
  window.Render(m, {});
  EXPECT_EQ(label4->Line(), minimisedAt);
  // No render follows, so the window must have kept the latest line from the model and must set it
  // itself on being restored.
  window.showNormal();  // restored by the window manager, before the next render
  EXPECT_EQ(label4->Line(), ToQString(m.label4));
}

// Tab goes through the window in reading order; the list box shows the focus and its current row
// without selecting it.
TEST_F(Form1WindowTest, TabGoesInReadingOrder) {
  Form1Model m;
  m.text1 = U"0000,0000,0000,0000:a";
  m.text1Enabled = true;
  m.list1Selected = -1;
  m.option1Selected = 0;
  // Tab skips disabled widgets, so the buttons and Check1 are enabled to have them take part in
  // the round.
  m.check1.enabled = true;
  m.command2Enabled = m.command3Enabled = m.command4Enabled = m.command5Enabled = true;
  const std::vector<Text> rows{U"0000,0000,0000,0000:a", U"0000,0000,0000,0000:b"};
  window.Render(m, rows);
  ShowActive();
  auto* text1 = Find<QLineEdit>("Text1");
  text1->setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited{QApplication::focusWidget()->objectName().toStdString()};
  bool listShowedCurrentRow = false;
  // The round ends on coming back to Text1 after 14 stops. The limit of 30 ends the loop if the
  // order never leads back there.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == text1) break;
    visited.push_back(now->objectName().toStdString());
    if (now->objectName() == QStringLiteral("List1")) {
      window.Render(m, rows);  // a tick renders the model again: the row stays current
      auto* list1 = static_cast<QListWidget*>(now);
      // The model says -1, no selection, while the focused list keeps row 0 current. Both must
      // hold after the render, or the keyboard user would lose their place.
      listShowedCurrentRow = list1->currentRow() == 0 && list1->selectedItems().isEmpty();
    }
  }
  // The set selectors form one group: Tab enters it at the chosen set, the arrow keys move in it.
  const std::vector<std::string> expected{"Text1",  "List1",    "Option1_0", "Check4",   "Check5",
                                          "Check1", "Check2",   "Check3",    "Check6",   "Command1",
                                          "Command3", "Command5", "Command2", "Command4"};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(listShowedCurrentRow);
}

// Alt makes the menu bar's first title current and shows it, Right moves on, Esc leaves the bar;
// what is shown is read from the drawn bar itself.
TEST_F(Form1WindowTest, AltShowsWhereTheKeyboardIsInTheMenuBar) {
  Form1Model m;
  m.text1 = U"0000,0000,0000,0000:a";
  m.text1Enabled = true;
  window.Render(m, {U"0000,0000,0000,0000:a"});
  ShowActive();
  Find<QLineEdit>("Text1")->setFocus(Qt::TabFocusReason);
  QMenuBar* bar = window.menuBar();
  const QList<QAction*> titles = bar->actions();
  // The first two titles are both read below, so fewer would make the indexing invalid.
  ASSERT_GE(titles.size(), 2);
  // The drawn title's pixels, without the edges its highlight may leave as they were.
  auto drawn = [&](int i) { return bar->grab(bar->actionGeometry(titles[i]).adjusted(2, 2, -2, -2)).toImage(); };
  // Taken before any key is pressed, as the look of a title that is not current; the later
  // pictures are compared with these.
  const QImage plain0 = drawn(0), plain1 = drawn(1);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
  ASSERT_EQ(bar->activeAction(), titles[0]);
  // Checking activeAction alone would pass even if the style drew no highlight, so the pixels have
  // to differ too.
  EXPECT_NE(drawn(0), plain0) << "the current title looks like the others";
  EXPECT_EQ(drawn(1), plain1);

  QTest::keyClick(bar, Qt::Key_Right);
  ASSERT_EQ(bar->activeAction(), titles[1]);
  // The highlight has to leave the first title completely as it moves on, so that two titles never
  // look current together.
  EXPECT_EQ(drawn(0), plain0);
  EXPECT_NE(drawn(1), plain1);

  QTest::keyClick(bar, Qt::Key_Escape);
  EXPECT_EQ(bar->activeAction(), nullptr);
  // After Esc the second title must look as it did at the start, not merely have stopped being the
  // active action.
  EXPECT_EQ(drawn(1), plain1);
}

}  // namespace
}  // namespace tarvik
