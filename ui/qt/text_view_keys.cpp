/*
 * Lets the keyboard select within each read-only text on a form and routes Ctrl+Home and Ctrl+End
 * through one filter, which the form owns and all its texts share. Texts that are editable at
 * setup are left as they are. The filter tries the plain-text edit first and then the rich one,
 * and passes on every other key.
 */
#include "text_view_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {

template <typename Text>
bool GoTo(QObject* watched, QTextCursor::MoveOperation to) {
  auto* text = qobject_cast<Text*>(watched);
  // An edit that became editable after setup keeps its own Ctrl+Home and Ctrl+End handling:
  // returning false lets the key through.
  if (!text || !text->isReadOnly()) return false;
  text->moveCursor(to);
  // Bringing the cursor into view can stop a line short of the end: go all the way.
  text->verticalScrollBar()->triggerAction(to == QTextCursor::Start
                                               ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
  return true;
}

class CtrlHomeEnd : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl alone, with or without the keypad flag, is taken; Ctrl+Shift+End, which extends a
    // selection, goes on to the edit.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    QTextCursor::MoveOperation to;
    if (key->key() == Qt::Key_Home) {
      to = QTextCursor::Start;
    } else if (key->key() == Qt::Key_End) {
      to = QTextCursor::End;
    } else {
      return false;
    }
    // Each cast fails on the other class, so at most one GoTo acts; true swallows the key.
    return GoTo<QPlainTextEdit>(watched, to) || GoTo<QTextEdit>(watched, to);
  }
};

template <typename Text>
void GiveCaret(Text& text, QObject* filter) {
  if (!text.isReadOnly()) return;
  // Still read-only: selecting moves the caret and changes nothing.
  text.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  text.installEventFilter(filter);
}

}  // namespace

void GiveReadOnlyTextsACaret(QWidget& form) {
  auto* filter = new CtrlHomeEnd(&form);
  for (QPlainTextEdit* text : form.findChildren<QPlainTextEdit*>()) GiveCaret(*text, filter);
  for (QTextEdit* text : form.findChildren<QTextEdit*>()) GiveCaret(*text, filter);
}
