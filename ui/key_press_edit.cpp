/*
 * A line edit that offers each typed character, by pointer, to a keyPress handler before the usual
 * handling; a handler that nulls the character stops the key.
 */
#include "key_press_edit.h"

#include <QKeyEvent>

namespace {

bool IsTypedCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
      // Tab, Return, Escape and Delete, and keys with no text, never reach the handler.
      return false;
    default:
      return !event.text().isEmpty();
  }
}

}  // namespace

void TKeyPressEdit::keyPressEvent(QKeyEvent* event) {
  if (IsTypedCharacter(*event)) {
    QChar key = event->text().front();
    emit keyPress(&key);
    if (key.isNull()) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}
