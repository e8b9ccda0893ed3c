#pragma once

#include <QLineEdit>

// A line edit that offers every typed character to a handler before it takes it; the handler
// discards the character by setting it to QChar(). Keys that work the dialog (Tab, Enter,
// Escape) and editing keys without a character never reach it. A backspace character that
// passes erases, whatever key typed it.
class TKeyPressEdit : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

 signals:
  void keyPress(QChar* key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
