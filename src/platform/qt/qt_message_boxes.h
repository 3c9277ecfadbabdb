// The message box seam on Qt: modal boxes over the main window, texts shown as plain text.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ports/message_boxes.h"

namespace tarvik {

class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}

  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  int Show(const Text& text, const Text& title, MessageStyle style) override;
  void ShowNotice(const Text& text, const Text& title) override;

 private:
  QWidget* Parent() const;
  QPointer<QWidget> mainWindow_;
};

}  // namespace tarvik
