#pragma once

class QWidget;

// Layouts are drawn at 120 pixels per inch: this is the factor for a screen's logical DPI.
double LayoutScaleFor(const QWidget& form);

// Scales a freshly loaded form: its size and every child's geometry, and the font of every
// widget that names a character height ("charHeight", in layout pixels). Rounds each number as
// the layouts were designed to be rounded, to the nearest pixel.
void ScaleForm(QWidget& form, double scale);
