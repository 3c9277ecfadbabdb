// The program font applied to one window: every control that shows text gets the program's face
// and point size, then text boxes and labels take the fixed heights of that window.
#pragma once

#include <optional>

#include <QString>

#include "ui/dialogs/twips.h"

class QLabel;
class QLineEdit;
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
// The window shows one size: the program font's, or where a caption or a text box's text
// (SetWidestText) would not fit at it, the largest size in the fitting steps at which all fit.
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
// A font sample: its text keeps the program font's size wherever it ends, whatever size the
// window shows.
void KeepOwnSize(QWidget& control);
// A label of another program's text, of any length: it runs to the window's edge in the window's
// size, and neither it nor its length makes the window's size smaller.
void MarkForeignText(QWidget& control);
// The widest text a text box will hold (a number box's largest number), which the window's size
// lets it show whole; without one, the text it holds when the rule runs.
void SetWidestText(QLineEdit& box, const QString& text);

}  // namespace tarvik
