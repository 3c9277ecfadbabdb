// The menu items that open the dialogs, through the main window and its controller on fakes:
// each dialog opens modally over the main window, and what it confirms reaches the program.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "controller_fixture.h"
#include "settings/profile_section.h"
#include "main_rules/program_state.h"

namespace tarvik::testing {
namespace {

class DialogMenus : public ControllerFixture {
 protected:
  // Chooses a menu item and runs `use` on its dialog while the dialog is open; false when no
  // modal dialog of that name opened.
  template <class Use>
  bool WithDialog(const char* item, const char* dialogName, Use use) {
    bool opened = false;
    // The menu item does not return while its dialog is open, so the work on the dialog is queued
    // first; the dialog's own event loop then runs it.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != QLatin1String(dialogName)) {
        // A dialog of another name is closed too, otherwise its event loop would keep trigger()
        // from ever returning.
        if (dialog) dialog->reject();
        return;
      }
      opened = true;
      EXPECT_EQ(dialog->parentWidget(), window.get());
      use(*dialog);
      // Closes what `use` left open, also when a failed ASSERT_ ended it early; such a failure
      // leaves only `use`, and the test goes on after WithDialog.
      if (dialog->isVisible()) dialog->reject();
    });
    // Returns once the dialog is closed, so `opened` and `use`, captured by reference, are still
    // alive while the queued function runs.
    window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    return opened;
  }
  template <class T>
  static T* In(QDialog& dialog, const QString& name) {
    T* w = dialog.findChild<T*>(name);
    if (!w) ADD_FAILURE() << "no " << name.toStdString();
    return w;
  }
  static QStringList Rows(QDialog& dialog) {
    QStringList rows;
    auto* list = In<QListWidget>(dialog, QStringLiteral("List1"));
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  static void Click(QDialog& dialog, const char* button) {
    // A real click rather than a call of the slot, so a disabled button would do nothing.
    QTest::mouseClick(In<QPushButton>(dialog, QString::fromLatin1(button)), Qt::LeftButton);
  }
  QLineEdit* NameBox(QDialog& dialog, int k) { return In<QLineEdit>(dialog, QStringLiteral("Text1_%1").arg(k)); }
};

TEST_F(DialogMenus, SetNamesShowDefaultsAndSetChangesTheMenuAtOnce) {
  // Even an empty set file counts as present. It must be there before StartController, whose load
  // step reads the stored names only when it finds one.
  WriteFile("TARVIK_1.INI", "");
  StartController();
  const std::string longName(300, 'x');
  ASSERT_TRUE(WithDialog("SETNAME", "Form9", [&](QDialog& d) {
    // Boxes count from 0 and names from 1: Text1_0 shows DefaultSetName(1), Text1_8 shows
    // DefaultSetName(9).
    for (int k = 0; k < 9; ++k) EXPECT_EQ(FromQString(NameBox(d, k)->text()), DefaultSetName(k + 1));
    // An emptied box falls back to the default name, which is then both shown in the menu and
    // stored, as the checks on pop_0 and STName1 show.
    NameBox(d, 0)->clear();
    NameBox(d, 1)->setText(QStringLiteral("会社 & 自宅"));
    NameBox(d, 8)->setText(QString::fromStdString(longName));
    Click(d, "Command1");
  }));
  auto* pop0 = window->findChild<QAction*>(QStringLiteral("pop_0"));
  auto* pop1 = window->findChild<QAction*>(QStringLiteral("pop_1"));
  auto* pop8 = window->findChild<QAction*>(QStringLiteral("pop_8"));
  EXPECT_EQ(FromQString(pop0->text()), DefaultSetName(1));
  // Qt takes a single & in an action's text as the mark of a shortcut key, so the menu text
  // doubles it; the state and the profile keep the name as typed.
  EXPECT_EQ(pop1->text(), QStringLiteral("会社 && 自宅"));  // shown as "&"
  EXPECT_EQ(pop8->text().size(), 300);
  // SetNames counts from 1 like the profile keys: box Text1_1 belongs to SetNames[2] and STName2.
  EXPECT_EQ(controller->State().SetNames[2], U"会社 & 自宅");
  EXPECT_EQ(profile->Get("STName1"), text::ToUtf8(DefaultSetName(1)));
  EXPECT_EQ(profile->Get("STName2"), "会社 & 自宅");
  EXPECT_EQ(ProfileSection(*profile).ReadValue("STName9"), longName);  // as the next start reads it back
}

TEST_F(DialogMenus, SetNamesAfterACreatedSetFileStartEmptyAndCancelKeepsTheStoredNames) {
  profile->Set("STName1", "会社");
  StartController();  // no set file: the names are not read
  ASSERT_TRUE(WithDialog("SETNAME", "Form9", [&](QDialog& d) {
    // Empty means neither the stored name nor the defaults reach the boxes after such a start.
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(NameBox(d, k)->text().isEmpty());
    NameBox(d, 0)->setText(QStringLiteral("自宅"));
    Click(d, "Command2");
  }));
  EXPECT_EQ(profile->Get("STName1"), "会社");
  // Neither the stored name, which was not read, nor the cancelled one may show in the menu.
  EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("pop_0"))->text(), QStringLiteral("設定 １ に 変更"));
}

TEST_F(DialogMenus, ViewerReadsEachDocumentAfreshAndNamesAMissingOne) {
  WriteFile("TARVIK_1.INI", "");
  // The first line ends in CR LF and the last has no line end: two rows are expected, with no CR
  // left in the first.
  WriteFile("TARVIK32.DOC", "manual 1\r\nmanual 2");
  StartController();
  // Drops any messages from the start, so that the counts below are the viewer's alone.
  boxes.shown.clear();
  ASSERT_TRUE(WithDialog("DOC", "Form6", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Tarvik ' TARVIK32.DOC '"));
    EXPECT_EQ(Rows(d), (QStringList{QStringLiteral("manual 1"), QStringLiteral("manual 2")}));
    Click(d, "Command1");
    EXPECT_FALSE(d.isVisible());
  }));
  EXPECT_TRUE(boxes.shown.empty());
  // A missing document still opens the viewer, with no rows, besides the message checked below.
  ASSERT_TRUE(WithDialog("HIST", "Form6", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Tarvik ' TARVIK32.HIS '"));
    EXPECT_TRUE(Rows(d).isEmpty());
  }));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"TARVIK32.HIS ﾌｧｲﾙ が見つかりません！");
  // The name asked for stays in the state although the file was not found.
  EXPECT_EQ(controller->State().DocName, U"TARVIK32.HIS");

  // Written while the program runs, so the row can only come from a new read. The closing LF adds
  // no empty second row.
  WriteFile("TARVIK32.HIS", "history\n");
  ASSERT_TRUE(WithDialog("HIST", "Form6", [&](QDialog& d) { EXPECT_EQ(Rows(d), QStringList{QStringLiteral("history")}); }));
}

TEST_F(DialogMenus, ANewFontShowsInTheNextDialogButNotInTheMainWindow) {
  WriteFile("TARVIK_1.INI", "");
  // The value is a two-digit size followed directly by the face; 11 and DejaVu Serif set below are
  // stored as 11DejaVu Serif.
  profile->Set("FontSet", "09DejaVu Sans");
  StartController();
  // A copy taken before the change, to compare with at the end.
  const QFont mainFont = Find<QLineEdit>("Text1")->font();
  ASSERT_TRUE(WithDialog("FONT", "Form4", [&](QDialog& d) {
    auto* list = In<QListWidget>(d, QStringLiteral("List1"));
    const auto found = list->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << "DejaVu Serif is not installed";
    list->setCurrentItem(found[0]);
    In<QLineEdit>(d, QStringLiteral("Text1"))->setText(QStringLiteral("11"));
    Click(d, "Command1");
  }));
  EXPECT_EQ(profile->Get("FontSet"), "11DejaVu Serif");
  EXPECT_EQ(boxes.shown.back().title, U"フォント設定");
  ASSERT_TRUE(WithDialog("LAG", "Form7", [&](QDialog& d) {
    EXPECT_EQ(In<QLineEdit>(d, QStringLiteral("Text1"))->font().family(), QStringLiteral("DejaVu Serif"));
    // This 7 is never set: no button is clicked, so WithDialog rejects the dialog.
    In<QLineEdit>(d, QStringLiteral("Text1"))->setText(QStringLiteral("7"));
  }));
  EXPECT_EQ(Find<QLineEdit>("Text1")->font(), mainFont);
}

TEST_F(DialogMenus, DelayAndOffsetSetTakeEffectInTheProgram) {
  WriteFile("TARVIK_1.INI", "");
  StartController();
  ASSERT_TRUE(WithDialog("LAG", "Form7", [&](QDialog& d) {
    auto* box = In<QLineEdit>(d, QStringLiteral("Text1"));
    // Typed keys replace the selection; without it, 12 would be added to the digits already there.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    Click(d, "Command1");
  }));
  EXPECT_EQ(controller->State().DelaySeconds, 12);
  EXPECT_EQ(profile->Get("SetTime"), "12");
  ASSERT_TRUE(WithDialog("WGAP", "Form8", [&](QDialog& d) {
    QTest::mouseClick(In<QCheckBox>(d, QStringLiteral("Check2")), Qt::LeftButton);
    Click(d, "Command1");
  }));
  EXPECT_EQ(controller->State().BesideBelow, U"ON");
  EXPECT_EQ(profile->Get("WinPosT"), "ON");
  // Set stores the left offset as well, although only Check2 was touched.
  EXPECT_EQ(profile->Get("WinLeft"), "0");
  ASSERT_TRUE(WithDialog("VERION", "Form5", [&](QDialog& d) {
    EXPECT_EQ(In<QLabel>(d, QStringLiteral("Label1"))->text(), QStringLiteral(" Tarvik 32  Ver 2.5"));
    EXPECT_TRUE(In<QLabel>(d, QStringLiteral("Label1"))->font().bold());
    Click(d, "Command1");
  }));
}

}  // namespace
}  // namespace tarvik::testing
