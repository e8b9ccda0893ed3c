#pragma once

class QWidget;

// Layouts are drawn at pcm::ui::kLayoutPixelsPerInch: this is the factor for pixelsPerInch, or for
// the form's screen when that is 0.
double LayoutScaleFor(const QWidget& form, double pixelsPerInch);

// Scales a freshly loaded form: its size, its place on the screen ("screenPos") and every
// child's geometry, and the font of every widget that names a character height ("charHeight",
// in layout pixels). Each number is rounded to the nearest pixel.
void ScaleForm(QWidget& form, double scale);

// Children marked "alignTop" span the form's width at its top edge; their height stays.
void AlignToTop(QWidget& form);
