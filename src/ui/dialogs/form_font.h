// The program font applied to one window: every control that shows text gets the program's face
// and point size, then text boxes and labels take the fixed heights of that window.
#pragma once

#include <optional>

#include <QString>

#include "ui/dialogs/twips.h"

class QLabel;
class QWidget;

namespace tarvik {

// Heights in twips; nullopt keeps the laid-out height.
struct FormFontHeights {
  std::optional<int> textBoxes;
  std::optional<int> labels;
};

inline constexpr FormFontHeights kMainWindowFontHeights{285, 220};
inline constexpr FormFontHeights kFontDialogFontHeights{285, std::nullopt};
inline constexpr FormFontHeights kDelayDialogFontHeights{285, 220};
inline constexpr FormFontHeights kSetNamesDialogFontHeights{285, std::nullopt};
inline constexpr FormFontHeights kVersionDialogFontHeights{std::nullopt, 220};
inline constexpr FormFontHeights kDocumentViewerFontHeights{std::nullopt, std::nullopt};

// Runs the rule over the controls of `window`. Menus, scroll bars, lines and images have no font
// and are left alone; bold, italics and colours stay as laid out. Labels marked sized to their
// text are sized to it again in the new font before the fixed label height applies. Captions are
// fitted (FitCaption), and check boxes and option buttons are made as tall as their indicator.
void ApplyFormFontRule(QWidget& window, const QString& face, int pointSize,
                       const FormFontHeights& heights, const Twips& twips);

// A label that is "sized to its text": it takes the width (and, until a fixed height is given,
// the height) its text needs in its font.
void MarkSizedToText(QLabel& label);
bool IsSizedToText(const QLabel& label);
// Fits a marked label's width to its current text, keeping its height (after a caption change);
// the caption is fitted as FitCaption does.
void FitWidthToText(QLabel& label);

// The controls keep the layout's places and sizes whatever the program font. A caption (a
// label's, a check box's, an option button's or a button's text) that would not fit its control
// in the program font, or would reach past its window's right edge, is set in a smaller size of
// the same face, half a point at a time, until it fits. The rule does this for every caption;
// call it again after a caption changes.
void FitCaption(QWidget& control);
// A control whose text keeps the program font's size wherever it ends: another program's text
// that may be of any length, or a font sample.
void KeepOwnSize(QWidget& control);

}  // namespace tarvik
