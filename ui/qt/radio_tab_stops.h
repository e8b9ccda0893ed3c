#pragma once

#include <QList>

class QRadioButton;
class QWidget;

// Of each set of auto-exclusive radio buttons sharing a parent in form, only the checked one is
// a tab stop, as on the classic desktop; the arrow keys move the check within the set. A set
// with none checked keeps every button a tab stop, so that Tab still reaches it.
void KeepTabStopOnCheckedRadio(QWidget& form);

// The radio buttons of parent's own that make one set: those that exclude each other.
QList<QRadioButton*> RadioSetOf(const QWidget& parent);
