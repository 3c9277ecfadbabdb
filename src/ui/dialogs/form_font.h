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
// text are sized to it again in the new font before the fixed label height applies.
void ApplyFormFontRule(QWidget& window, const QString& face, int pointSize,
                       const FormFontHeights& heights, const Twips& twips);

// A label that is "sized to its text": it takes the width (and, until a fixed height is given,
// the height) its text needs in its font.
void MarkSizedToText(QLabel& label);
bool IsSizedToText(const QLabel& label);
// Fits a marked label's width to its current text, keeping its height (after a caption change).
void FitWidthToText(QLabel& label);

}  // namespace tarvik
