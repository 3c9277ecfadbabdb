// The taskbar button of one of the program's own Qt windows, kept by the X11 layer: told of the
// window's every showing.
#pragma once

#include <QObject>

#include "platform/x11/taskbar_button.h"

class QWidget;

namespace tarvik {

class QtTaskbarButton : public QObject {
 public:
  QtTaskbarButton(X11WindowSystem& windows, QWidget& window);
  void Set(bool show);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TaskbarButton button_;
  QWidget& window_;
};

}  // namespace tarvik
