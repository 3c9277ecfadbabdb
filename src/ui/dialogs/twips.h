// Forms are laid out in twips (1/1440 inch); widgets stand in pixels. One value, the screen's
// twips per pixel, converts between the two, so that tests can fix it.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace tarvik {

class Twips {
 public:
  explicit Twips(double perPixel) : perPixel_(perPixel > 0 ? perPixel : 15.0) {}

  double PerPixel() const { return perPixel_; }
  int ToPixels(int twips) const;
  // Whole twips of a pixel length, as the form reads a size back.
  int FromPixels(int pixels) const;
  QRect ToPixels(int left, int top, int width, int height) const;

  // Moves and sizes a widget from twips; each value is converted on its own.
  void Place(QWidget& widget, int left, int top, int width, int height) const;
  void Move(QWidget& widget, int left, int top) const;
  void SetHeight(QWidget& widget, int height) const;
  void SetTop(QWidget& widget, int top) const;
  void SetLeft(QWidget& widget, int left) const;

  int Left(const QWidget& widget) const;
  int Top(const QWidget& widget) const;
  int Width(const QWidget& widget) const;
  int Height(const QWidget& widget) const;

 private:
  double perPixel_;
};

// 1440 / the screen's logical DPI: 15 at 96 DPI. The primary screen when `screen` is null.
double TwipsPerPixelOf(const QScreen* screen = nullptr);

}  // namespace tarvik
