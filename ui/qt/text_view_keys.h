#pragma once

class QWidget;

// The read-only texts of form (QPlainTextEdit, QTextEdit) get a caret that the arrow keys, Page
// Up and Down, Home and End move, as a read-only edit field has on Windows: Qt's own only
// scroll, so a screen reader, which reads at the caret, could not read them line by line.
// Ctrl+Home and Ctrl+End go to the start and the end of the text, all the way.
void GiveReadOnlyTextsACaret(QWidget& form);
