/*
 * Converts between layout twips and widget pixels with one factor, which the constructor keeps
 * above zero so that the division holds. Setters round to whole pixels, and getters convert those
 * pixels back, so a length may not return exactly: at 15 twips per pixel, 2140 becomes 143 pixels
 * and reads back as 2145.
 */
#include "ui/dialogs/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace tarvik {

int Twips::ToPixels(int twips) const { return static_cast<int>(std::lround(twips / perPixel_)); }

int Twips::FromPixels(int pixels) const { return static_cast<int>(std::lround(pixels * perPixel_)); }

// Edges can differ by a pixel from a converted sum: at 15, left 10 and width 10 end at 2, though
// 20 twips alone give 1.
QRect Twips::ToPixels(int left, int top, int width, int height) const {
  return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

void Twips::Place(QWidget& widget, int left, int top, int width, int height) const {
  widget.setGeometry(ToPixels(left, top, width, height));
}

void Twips::Move(QWidget& widget, int left, int top) const { widget.move(ToPixels(left), ToPixels(top)); }

// The width stays in pixels, so it picks up no rounding.
void Twips::SetHeight(QWidget& widget, int height) const {
  widget.resize(widget.width(), ToPixels(height));
}

void Twips::SetTop(QWidget& widget, int top) const { widget.move(widget.x(), ToPixels(top)); }

void Twips::SetLeft(QWidget& widget, int left) const { widget.move(ToPixels(left), widget.y()); }

int Twips::Left(const QWidget& widget) const { return FromPixels(widget.x()); }
int Twips::Top(const QWidget& widget) const { return FromPixels(widget.y()); }
int Twips::Width(const QWidget& widget) const { return FromPixels(widget.width()); }
int Twips::Height(const QWidget& widget) const { return FromPixels(widget.height()); }

double TwipsPerPixelOf(const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

}  // namespace tarvik
