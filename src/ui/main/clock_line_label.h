// The main window's clock line (Label4). It changes every second while the window is shown, so
// it draws itself without the label's text layout: the line's glyphs are looked up in the font
// and set side by side, right-aligned and centred in height as the label would set them, and a
// new line repaints only the characters that changed. Where the font lacks a character the
// line is drawn as any label's text, with the toolkit's fallback fonts. The line is `Line()`;
// the label's own text stays empty.
#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QString>

namespace tarvik {

class ClockLineLabel : public QLabel {
  // Its own meta-object, by which findChild<ClockLineLabel*> finds it (Qt 6.8 requires one).
  Q_OBJECT

 public:
  explicit ClockLineLabel(QWidget* parent = nullptr);

  void SetLine(const QString& line);
  const QString& Line() const { return line_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The line set out in glyphs: where each character starts, from the left of the label.
  struct Layout {
    bool glyphs = false;  // false: drawn as text
    QGlyphRun run;
    QList<qreal> starts;  // one per character, then the right end
  };
  Layout SetOut(const QString& line) const;
  // The part of the label that differs between two layouts of lines of the same length.
  QRect Changed(const Layout& before, const Layout& after, qsizetype firstDifferent) const;

  QString line_;
  QRawFont raw_;  // the label's font, taken anew when it changes
  Layout layout_;
};

}  // namespace tarvik
