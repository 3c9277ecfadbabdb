// The menu items that open the program's dialogs. Each dialog is created anew, shown modally over
// the main window and destroyed when it closes; what it confirms goes into the program-wide
// values and the profile at once.
#include "ui/app/main_controller.h"

#include "resources/texts.h"
#include "ui/dialogs/form4_font_dialog.h"
#include "ui/dialogs/form5_version_dialog.h"
#include "ui/dialogs/form6_document_viewer.h"
#include "ui/dialogs/form7_delay_dialog.h"
#include "ui/dialogs/form8_offset_dialog.h"
#include "ui/dialogs/form9_set_names_dialog.h"

namespace tarvik {

bool MainController::OpenDialog(Form1Window::MenuItem item) {
  using Item = Form1Window::MenuItem;
  const DialogContext context{&window_, window_.TwipsScale(), state_.FormFontName, state_.FormFontSize,
                              [this] { return ScreenArea(); }};
  switch (item) {
    case Item::FONT: {
      Form4Dialog dialog(context, ScreenFontFamilies(), ProgramFont{state_.FormFontName, state_.FormFontSize},
                         writer_, boxes_);
      dialog.exec();
      return true;
    }
    case Item::LAG: {
      Form7Dialog dialog(context, state_.DelaySeconds, writer_);
      dialog.exec();
      return true;
    }
    case Item::WGAP: {
      Form8Dialog dialog(context, OffsetValues{state_.OffsetLeft, state_.OffsetTop, state_.BesideRight,
                                               state_.BesideBelow},
                         writer_);
      dialog.exec();
      return true;
    }
    case Item::SETNAME: {
      Form9Dialog dialog(context, state_.SetNames, writer_, [this](int n, const Text& name) {
        form_.pop[static_cast<std::size_t>(n - 1)].caption = name;
      });
      dialog.exec();
      return true;
    }
    case Item::DOC:
    case Item::HIST: {
      state_.DocName = item == Item::DOC ? texts::kManualDocName : texts::kHistoryDocName;
      Form6Dialog dialog(context, services_.files, services_.layout, state_.DocName, boxes_);
      dialog.exec();
      return true;
    }
    case Item::VERION: {
      Form5Dialog dialog(context, window_.windowIcon());
      dialog.exec();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tarvik
