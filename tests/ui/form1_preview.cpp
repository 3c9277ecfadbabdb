// Shows the main window with a sample model and writes a screenshot of the screen around it:
//   form1_preview OUT.png [MENU] [zoom=X,Y,W,H] [hold]
// MENU is the object name of a menu to open before the screenshot (OPT, JOTAI, popup2, HELP,
// popup); zoom also writes OUT.zoom.png, the client-area rectangle X,Y,W,H enlarged four times;
// hold keeps the window open after the screenshot until the process is ended; box takes the
// screenshot while the question box of a set switch stands over the window. The program font
// has the point size TARVIK_PREVIEW_FONT_SIZE (8 to 12; default 9).
#include <QApplication>
#include <QRect>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "platform/qt/qt_japanese.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_text.h"
#include "resources/texts.h"
#include "ui/main/form1_window.h"

using namespace tarvik;

namespace {
// The program font's point size: TARVIK_PREVIEW_FONT_SIZE (8 to 12), else 9.
int PreviewFontSize() {
  const int size = qEnvironmentVariableIntValue("TARVIK_PREVIEW_FONT_SIZE");
  return size >= 8 && size <= 12 ? size : 9;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: form1_preview OUT.png [MENU]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QString menuName;
  QRect zoom;
  bool hold = false;
  bool box = false;
  for (int i = 2; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("hold")) {
      hold = true;
    } else if (arg == QLatin1String("box")) {
      box = true;
    } else if (arg.startsWith(QLatin1String("zoom="))) {
      const QStringList v = arg.mid(5).split(QLatin1Char(','));
      if (v.size() == 4) zoom = QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    } else {
      menuName = arg;
    }
  }
  InstallJapaneseQtTranslation(app);
  SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  UseFaceForApplication(ToQString(texts::kDefaultFontFace));

  Form1Window window(TwipsPerPixelOf());
  window.ApplyFormFont(texts::kDefaultFontFace, PreviewFontSize());
  const std::vector<Text> rows{
      U"0640,0480,0000,0000:ﾒﾓ帳",
      U"0800,0600,0100,0050:無題 - テキスト エディタ",
      U"*******************:Tarvik",
      U"0000,0000,0010,0010:CN=xterm.XTerm",
  };
  Form1Model m;
  m.hidden = false;
  m.text1 = rows[1];
  m.text1Enabled = true;
  m.text1Caret = 20;
  m.list1Selected = 1;
  m.command2Enabled = m.command3Enabled = m.command4Enabled = m.command5Enabled = true;
  m.label2 = Text(texts::kScreenSizeWidth) + U"1024" + texts::kScreenSizeHeight + U"0768" + texts::kScreenSizeHint;
  m.label4 = U"              2024-05-06  10:11:12 am";
  m.label6 = U"gedit.Gedit";
  m.label8 = U"無題 - テキスト エディタ <b>&amp;</b>";
  m.check5 = {true, true};
  m.check1 = {true, true};
  m.check3.checked = true;
  m.check4.checked = true;
  m.option1Selected = 0;
  m.pop[0].checked = true;
  m.pop[1].caption = U"会社 & 自宅";
  m.ICONST.checked = true;
  m.MAXRESET.checked = true;
  m.popupInMenuBar = menuName == QLatin1String("popup");
  window.Render(m, rows);

  QtMessageBoxes boxes(&window);
  QTimer::singleShot(800, [&] {
    if (box) {
      QTimer::singleShot(0, [&] { boxes.Show(texts::kSaveQuestion, texts::kSaveQuestionTitle, MessageStyle::Question); });
    }
    if (!menuName.isEmpty()) {
      if (auto* menu = window.findChild<QMenu*>(menuName)) {
        window.menuBar()->setActiveAction(menu->menuAction());
      }
    }
    QTimer::singleShot(500, [&] {
      QScreen* screen = window.screen();
      const QRect frame = window.frameGeometry().adjusted(-10, -10, 200, 250);
      const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      bool saved = shot.save(out);
      if (!zoom.isEmpty()) {
        const QPoint origin = window.centralWidget()->mapToGlobal(QPoint(0, 0));
        const QPixmap part = screen->grabWindow(0, origin.x() + zoom.x(), origin.y() + zoom.y(), zoom.width(),
                                                zoom.height());
        saved = part.scaled(part.size() * 4).save(out + QStringLiteral(".zoom.png")) && saved;
      }
      std::printf("frame %d,%d %dx%d client %dx%d saved %s\n", window.frameGeometry().x(), window.frameGeometry().y(),
                  window.frameGeometry().width(), window.frameGeometry().height(), window.width(), window.height(),
                  saved ? "yes" : "no");
      std::fflush(stdout);
      if (!hold) app.exit(saved ? 0 : 1);
    });
  });
  return app.exec();
}
