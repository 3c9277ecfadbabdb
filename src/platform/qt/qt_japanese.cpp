#include "platform/qt/qt_japanese.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/qt/fontconfig_faces.h"

namespace tarvik {

bool InstallJapaneseQtTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString SubstituteJapaneseFace(const QString& face) {
  if (QFontDatabase::hasFamily(face)) return {};
  // Fixed-pitch faces first: the default face is a fixed-pitch Gothic.
  static const char* const kCandidates[] = {
      "IPAGothic", "IPAPGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic",
  };
  QStringList found;
  for (const char* candidate : kCandidates) {
    const QString name = QString::fromLatin1(candidate);
    if (QFontDatabase::hasFamily(name)) found << name;
  }
  // Any other Japanese face, such as another font package that provides fonts-japanese-gothic
  // installs: the one fontconfig picks for a fixed-pitch face in Japanese.
  if (found.isEmpty() && HasJapaneseFace()) found << QString::fromStdString(JapaneseFaceFor("monospace"));
  if (found.isEmpty()) return {};
  QFont::insertSubstitutions(face, found);
  return found.front();
}

void UseFaceForApplication(const QString& face) {
  QFont font = QGuiApplication::font();
  font.setFamilies({face});
  QGuiApplication::setFont(font);
}

}  // namespace tarvik
