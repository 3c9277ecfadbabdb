// Writes the program icon at the sizes a menu, a panel and an application grid ask for:
// icon_sizes SOURCE.svg OUTDIR SIZE... gives OUTDIR/SIZExSIZE/apps/tarvik32.png for every SIZE,
// each drawn from the scalable icon at that size rather than scaled from a picture.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icon_sizes SOURCE.svg OUTDIR SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    if (size <= 0) return 2;
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QDir().mkpath(dir);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(dir + QStringLiteral("/tarvik32.png"), "PNG")) {
      std::fprintf(stderr, "icon_sizes: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
