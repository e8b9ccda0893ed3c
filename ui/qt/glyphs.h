#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// A button glyph strip: two square images side by side, normal then greyed.
QIcon GlyphIcon(const QString& resource);

// Puts the glyphs that a form's layout names on its buttons: "glyph" names a strip of our
// own, "stockGlyph" ("ok" or "abort") one of the style's standard pictures.
void ApplyGlyphs(QWidget& form);
