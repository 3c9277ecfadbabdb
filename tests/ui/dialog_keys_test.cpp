// The keyboard in every dialog, with real key events on the dialog's widgets: Return and keypad
// Enter press the set or OK button wherever the focus is, Esc cancels.
#include <gtest/gtest.h>

#include <QIcon>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_message_boxes.h"
#include "platform/posix/posix_files.h"
#include "qt_test_app.h"
#include "ui/dialogs/form4_font_dialog.h"
#include "ui/dialogs/form5_version_dialog.h"
#include "ui/dialogs/form6_document_viewer.h"
#include "ui/dialogs/form7_delay_dialog.h"
#include "ui/dialogs/form8_offset_dialog.h"
#include "ui/dialogs/form9_set_names_dialog.h"

namespace tarvik::testing {
namespace {

// One opening of one dialog, with the values it may change.
struct Opened {
  std::vector<std::string> writes;
  FakeMessageBoxes boxes;
  Text face = U"DejaVu Sans";
  int size = 9;
  int delay = 5;
  int left = 10, top = 20;
  Text right = U"OFF", below = U"OFF";
  std::array<Text, 10> setNames{};
  PosixFiles files;
  // Declared last and so destroyed first, while the boxes, files and values handed to the dialog
  // still exist.
  std::unique_ptr<QDialog> dialog;

  // Notes each write as key=value in UTF-8, in the order made, and reports success. The function
  // holds a pointer to this Opened, which must stay in place as long as the dialog may write.
  KeyWriter Writer() {
    return [this](ProfileKeyName key, const Text& value) {
      writes.push_back(std::string(key.Name()) + "=" + text::ToUtf8(value));
      return true;
    };
  }
};

struct DialogCase {
  const char* name;
  std::function<QDialog*(Opened&)> open;
  std::vector<const char*> focusWidgets;
  // What the set or OK button leaves behind, besides closing the dialog as accepted.
  std::function<void(const Opened&)> expectSet;
};

const DialogContext kContext{nullptr, Twips(15), U"DejaVu Sans", 9};

// Nothing is edited before the key press, so the expected writes follow from the defaults in
// Opened: delay 5 gives SetTime=5, and size 9 is padded to two digits before the face, giving
// 09DejaVu Sans.
std::vector<DialogCase> Cases() {
  return {
      {"Form4",
       [](Opened& o) {
         return new Form4Dialog(kContext, {U"DejaVu Sans", U"DejaVu Serif"}, ProgramFont{o.face, o.size},
                                o.Writer(), o.boxes);
       },
       {"Text1", "List1", "Command1", "Command2", "VScroll1"},
       [](const Opened& o) { EXPECT_EQ(o.writes, (std::vector<std::string>{"FONTSET=09DejaVu Sans"})); }},
      {"Form5", [](Opened&) { return new Form5Dialog(kContext, QIcon()); }, {"Command1"}, [](const Opened&) {}},
      {"Form6",
       [](Opened& o) {
         // The directory does not exist, so the keys are tried in a viewer that has no document to
         // show.
         return new Form6Dialog(kContext, o.files, ProgramLayout{false, "/nonexistent/", {"/nonexistent/"}},
                                U"TARVIK32.DOC", o.boxes);
       },
       {"List1", "Command1"},
       [](const Opened&) {}},
      {"Form7", [](Opened& o) { return new Form7Dialog(kContext, o.delay, o.Writer()); },
       {"Text1", "Command1", "Command2", "VScroll1"},
       [](const Opened& o) { EXPECT_EQ(o.writes, (std::vector<std::string>{"SetTime=5"})); }},
      {"Form8",
       [](Opened& o) {
         return new Form8Dialog(kContext, OffsetValues{o.left, o.top, o.right, o.below}, o.Writer());
       },
       {"Text1", "Text2", "Check1", "Command1", "Command2", "VScroll2"},
       [](const Opened& o) {
         EXPECT_EQ(o.writes, (std::vector<std::string>{"WinLeft=10", "Win_Top=20", "WinPosL=OFF", "WinPosT=OFF"}));
       }},
      {"Form9",
       [](Opened& o) {
         return new Form9Dialog(kContext, o.setNames, o.Writer(), [](int, const Text&) {});
       },
       {"Text1_0", "Text1_8", "Command1", "Command2"},
       [](const Opened& o) { EXPECT_EQ(o.writes.size(), 9u); }},
  };
}

struct Key {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool sets;  // true: the set or OK button; false: Cancel
};

// Opens the dialog, puts the focus on `focusName` and presses `key` there.
void Press(const DialogCase& c, Opened& o, const char* focusName, const Key& key) {
  o.dialog.reset(c.open(o));
  QDialog& dialog = *o.dialog;
  dialog.show();
  dialog.activateWindow();
  // A widget has the focus only while its window is active, so this wait must come before
  // setFocus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto* focus = dialog.findChild<QWidget*>(QString::fromLatin1(focusName));
  ASSERT_NE(focus, nullptr) << focusName;
  focus->setFocus(Qt::TabFocusReason);
  // keyClick sends the key straight to the widget, focused or not; without this check a widget
  // that refuses the focus would go unnoticed.
  ASSERT_TRUE(focus->hasFocus()) << focusName;
  QTest::keyClick(focus, key.key, key.modifiers);
}

// A push button in a QDialog normally becomes the default when it gets the focus, so Return on
// Cancel would press Cancel. These dialogs must press the set button even then, which is why
// Command2 is among the focus widgets.
TEST(DialogKeys, ReturnAndKeypadEnterPressSetAndEscCancelsWhereverTheFocusIs) {
  TestApplication();
  const Key keys[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
  };
  for (const DialogCase& c : Cases()) {
    for (const char* focusName : c.focusWidgets) {
      for (const Key& key : keys) {
        SCOPED_TRACE(std::string(c.name) + ", focus on " + focusName + ", " + key.name);
        // Fresh values and an empty list of writes for each key, so no earlier opening can affect
        // the result.
        Opened o;
        Press(c, o, focusName, key);
        // Needed beside the result: a QDialog that was never closed also has the result Rejected
        // (0), so for Esc only this shows that the key worked. The dialog must not delete itself
        // on closing, as it is still read here.
        EXPECT_FALSE(o.dialog->isVisible());
        EXPECT_EQ(o.dialog->result(), key.sets ? QDialog::Accepted : QDialog::Rejected);
        if (key.sets) {
          c.expectSet(o);
        } else {
          EXPECT_TRUE(o.writes.empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvik::testing
