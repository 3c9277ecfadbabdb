// Opens one dialog over the main window with sample values and writes a screenshot of the screen
// around it:   dialogs_preview OUT.png Form4|Form5|Form6|Form7|Form8|Form9 [DIR]
// Form6 reads TARVIK32.DOC from DIR (the program directory when DIR is not given). Run under a
// real X server with a window manager to see the dialog as a user does. The program font has the
// point size TARVIK_PREVIEW_FONT_SIZE (8 to 12; default 9); TARVIK_PREVIEW_ZOOM=N enlarges the
// screenshot N times.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "platform/posix/posix_files.h"
#include "platform/posix/program_paths.h"
#include "platform/qt/qt_japanese.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_text.h"
#include "resources/texts.h"
#include "ui/dialogs/form4_font_dialog.h"
#include "ui/dialogs/form5_version_dialog.h"
#include "ui/dialogs/form6_document_viewer.h"
#include "ui/dialogs/form7_delay_dialog.h"
#include "ui/dialogs/form8_offset_dialog.h"
#include "ui/dialogs/form9_set_names_dialog.h"
#include "dialog_rules/document_rules.h"
#include "ui/main/form1_window.h"
#include "main_rules/program_state.h"

using namespace tarvik;

namespace {
// The program font's point size: TARVIK_PREVIEW_FONT_SIZE (8 to 12), else 9.
int PreviewFontSize() {
  const int size = qEnvironmentVariableIntValue("TARVIK_PREVIEW_FONT_SIZE");
  return size >= 8 && size <= 12 ? size : 9;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: dialogs_preview OUT.png FormN [DIR]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString which = QString::fromLocal8Bit(argv[2]);
  const std::string dir = argc > 3 ? WithTrailingSlash(argv[3]) : ProgramDirectory();
  InstallJapaneseQtTranslation(app);
  SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  UseFaceForApplication(ToQString(texts::kDefaultFontFace));

  Form1Window window(TwipsPerPixelOf());
  window.ApplyFormFont(texts::kDefaultFontFace, PreviewFontSize());
  Form1Model model;
  window.Render(model, {});
  window.show();

  ProgramState state;
  state.FormFontName = texts::kDefaultFontFace;
  state.FormFontSize = PreviewFontSize();
  state.DelaySeconds = 5;
  state.OffsetLeft = 20;
  state.OffsetTop = 30;
  state.BesideRight = U"ON";
  state.BesideBelow = U"OFF";
  for (int n = 1; n <= 9; ++n) state.SetNames[static_cast<std::size_t>(n)] = DefaultSetName(n);
  state.SetNames[2] = U"会社 & 自宅";
  const KeyWriter write = [](ProfileKeyName, const Text&) { return true; };
  QtMessageBoxes boxes(&window);
  PosixFiles files;
  const DialogContext context{&window, window.TwipsScale(), state.FormFontName, state.FormFontSize};

  std::unique_ptr<DialogForm> dialog;
  // The dialog opens once the main window has its place, as it does in the program.
  QTimer::singleShot(800, [&] {
    if (which == QLatin1String("Form4")) {
      std::vector<ScreenFace> fonts = ScreenFontFamilies();
      fonts.insert(fonts.begin(), ScreenFace(texts::kDefaultFontFace));
      dialog = std::make_unique<Form4Dialog>(context, fonts, ProgramFont{state.FormFontName, state.FormFontSize}, write,
                                             boxes);
    } else if (which == QLatin1String("Form5")) {
      dialog = std::make_unique<Form5Dialog>(context, window.windowIcon());
    } else if (which == QLatin1String("Form6")) {
      dialog = std::make_unique<Form6Dialog>(context, files, ProgramLayout{false, dir, {dir}}, texts::kManualDocName, boxes);
    } else if (which == QLatin1String("Form7")) {
      dialog = std::make_unique<Form7Dialog>(context, state.DelaySeconds, write);
    } else if (which == QLatin1String("Form8")) {
      dialog = std::make_unique<Form8Dialog>(
          context, OffsetValues{state.OffsetLeft, state.OffsetTop, state.BesideRight, state.BesideBelow}, write);
    } else if (which == QLatin1String("Form9")) {
      dialog = std::make_unique<Form9Dialog>(context, state.SetNames, write, [](int, const Text&) {});
    } else {
      std::fprintf(stderr, "unknown dialog\n");
      app.exit(2);
      return;
    }
    dialog->show();
    QTimer::singleShot(1200, [&] {
      const QRect frame = dialog->frameGeometry().adjusted(-8, -8, 8, 8);
      QPixmap shot = dialog->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      // TARVIK_PREVIEW_ZOOM=N enlarges the screenshot N times, pixel by pixel.
      const int zoom = qEnvironmentVariableIntValue("TARVIK_PREVIEW_ZOOM");
      if (zoom > 1) shot = shot.scaled(shot.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      const bool saved = shot.save(out);
      std::printf("main %d,%d %dx%d dialog %d,%d %dx%d saved %s\n", window.geometry().x(), window.geometry().y(),
                  window.geometry().width(), window.geometry().height(), dialog->geometry().x(), dialog->geometry().y(),
                  dialog->width(), dialog->height(), saved ? "yes" : "no");
      app.exit(saved ? 0 : 1);
    });
  });
  return app.exec();
}
