#pragma once

class QWidget;

// The layouts keep a form's controls flat, and Qt ties a label to one control only, so a set of
// radio buttons reads to a screen reader as a few buttons beside stray text. Here each set that
// a label names (its buddy is one of the set) is placed, unmoved, in a grouping of its own that
// the label names, and a label whose text is a button's description becomes that button's:
// such text then belongs to its button, not to the window.
void GroupLabelledRadios(QWidget& form);
