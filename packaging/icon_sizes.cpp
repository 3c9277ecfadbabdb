// Writes the program icon at the sizes a menu and a tray ask for: icon_sizes SOURCE OUTDIR SIZE...
// gives OUTDIR/SIZExSIZE/apps/tarvik32.png for every SIZE, each scaled from SOURCE.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icon_sizes SOURCE OUTDIR SIZE...\n");
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    if (size <= 0) return 2;
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QDir().mkpath(dir);
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(dir + QStringLiteral("/tarvik32.png"), "PNG")) {
      std::fprintf(stderr, "icon_sizes: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
