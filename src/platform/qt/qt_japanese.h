// Japanese for the Qt user interface: the translation of Qt's own texts (standard buttons) and a
// font that renders the program's texts when the program's default face is not installed.
#pragma once

#include <QString>

class QCoreApplication;

namespace tarvik {

// Installs Qt's Japanese translation whatever the user's locale. False when it is not installed.
bool InstallJapaneseQtTranslation(QCoreApplication& app);

// Lets `face` (the program's default "ＭＳ ゴシック") fall back to an installed Japanese face
// when no font of that name exists. Returns the face used in its place, or an empty string when
// `face` exists or no Japanese face was found.
QString SubstituteJapaneseFace(const QString& face);

// Makes `face` the application font's face at the application font's size: menus, the tray
// menu and message boxes, which have no program font of their own, show the program's Japanese
// face rather than the toolkit's default and a fallback for the Japanese characters.
void UseFaceForApplication(const QString& face);

}  // namespace tarvik
