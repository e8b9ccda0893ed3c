#pragma once

class QWidget;

// In the read-only texts of form (QPlainTextEdit, QTextEdit), which show no cursor, Ctrl+Home
// and Ctrl+End go to the start and the end of the text, as they do in any Windows text box;
// Qt's own read-only texts move only on a plain Home and End.
void GoToEndsOnCtrlHomeEnd(QWidget& form);
