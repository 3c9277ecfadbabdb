#include "ui/main/clock_line_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace tarvik {

ClockLineLabel::ClockLineLabel(QWidget* parent) : QLabel(parent) {
  // The line fills its own background, so the window beneath it is not painted with it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  raw_ = QRawFont::fromFont(font());
}

ClockLineLabel::Layout ClockLineLabel::SetOut(const QString& line) const {
  Layout layout;
  const QRawFont& raw = raw_;
  if (!raw.isValid() || line.isEmpty()) return layout;
  const QList<quint32> glyphs = raw.glyphIndexesForString(line);
  // A character the font lacks (glyph 0), or one that is not a single code unit, is left to the
  // text layout and its fallback fonts.
  if (glyphs.size() != line.size()) return layout;
  for (const quint32 glyph : glyphs) {
    if (glyph == 0) return layout;
  }
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
  const QRect area = contentsRect();
  qreal width = 0;
  for (const QPointF& advance : advances) width += advance.x();
  // As a label sets one line: against the right edge, and the line's height centred.
  const qreal lineHeight = std::ceil(raw.ascent() + raw.descent());
  const qreal baseline = area.top() + (area.height() - lineHeight) / 2 + raw.ascent();
  qreal x = area.left() + area.width() - width;
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  layout.starts.reserve(glyphs.size() + 1);
  for (const QPointF& advance : advances) {
    layout.starts.push_back(x);
    positions.push_back(QPointF(x, baseline));
    x += advance.x();
  }
  layout.starts.push_back(x);
  layout.run.setRawFont(raw);
  layout.run.setGlyphIndexes(glyphs);
  layout.run.setPositions(positions);
  layout.glyphs = true;
  return layout;
}

QRect ClockLineLabel::Changed(const Layout& before, const Layout& after, qsizetype firstDifferent) const {
  if (!before.glyphs || !after.glyphs || before.starts.size() != after.starts.size() ||
      before.starts.front() != after.starts.front()) {
    return rect();
  }
  // The same overall width: the characters before the first different one stand where they did.
  // A glyph may reach a little beyond its advance, hence the margin.
  const qreal from = std::min(before.starts[firstDifferent], after.starts[firstDifferent]);
  const int left = std::max(0, static_cast<int>(std::floor(from)) - 2);
  return QRect(left, 0, width() - left, height());
}

void ClockLineLabel::SetLine(const QString& line) {
  if (line == line_) return;
  Layout next = SetOut(line);
  QRect dirty = rect();
  if (line.size() == line_.size()) {
    qsizetype first = 0;
    while (first < line.size() && line[first] == line_[first]) ++first;
    dirty = Changed(layout_, next, first);
  }
  line_ = line;
  layout_ = std::move(next);
  update(dirty);
}

void ClockLineLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().brush(backgroundRole()));
  painter.setPen(palette().color(foregroundRole()));
  if (layout_.glyphs) {
    // Only the glyphs in the part to be painted (a glyph may reach a little beyond its advance).
    const QRect part = event->rect().adjusted(-2, 0, 2, 0);
    const QList<quint32> glyphs = layout_.run.glyphIndexes();
    const QList<QPointF> positions = layout_.run.positions();
    QList<quint32> someGlyphs;
    QList<QPointF> somePositions;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      if (layout_.starts[i + 1] < part.left() || layout_.starts[i] > part.right() + 1) continue;
      someGlyphs.push_back(glyphs[i]);
      somePositions.push_back(positions[i]);
    }
    QGlyphRun run = layout_.run;
    run.setGlyphIndexes(someGlyphs);
    run.setPositions(somePositions);
    painter.drawGlyphRun(QPointF(0, 0), run);
  } else {
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()), line_);
  }
}

// A new font or size sets the line out again.
void ClockLineLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    raw_ = QRawFont::fromFont(font());
    layout_ = SetOut(line_);
    update();
  }
}

void ClockLineLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  layout_ = SetOut(line_);
}

}  // namespace tarvik
