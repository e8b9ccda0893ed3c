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
    // Character 8 erases whichever key typed it (Ctrl+H as well as Backspace); Qt's edit
    // only knows the Backspace key itself.
    if (key == QChar(8) && event->key() != Qt::Key_Backspace) {
      if (!isReadOnly()) backspace();
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}
