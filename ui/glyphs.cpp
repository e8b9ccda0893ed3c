/*
 * Sets icons on a form's buttons from their "glyph" property (a resource strip) or their
 * "stockGlyph" property (the style's ok or abort picture). Either kind of icon is drawn at 18 by
 * 18 pixels.
 */
#include "glyphs.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QStyle>
#include <QVariant>
#include <QWidget>

QIcon GlyphIcon(const QString& resource) {
  const QPixmap strip(resource);
  // The strip holds square frames side by side, each as wide as the strip is high. The first frame
  // is the normal picture and the second the disabled one: a 16-pixel-high strip gives two 16×16
  // frames.
  const int side = strip.height();
  QIcon icon;
  icon.addPixmap(strip.copy(0, 0, side, side), QIcon::Normal);
  icon.addPixmap(strip.copy(side, 0, side, side), QIcon::Disabled);
  return icon;
}

namespace {

QIcon StockIcon(const QWidget& w, const QString& kind) {
  // Any kind other than "ok" gets the abort picture.
  if (kind == QLatin1String("ok")) return w.style()->standardIcon(QStyle::SP_DialogOkButton);
  QIcon abort = w.style()->standardIcon(QStyle::SP_DialogAbortButton);
  // Not every style draws an abort picture; cancel is the nearest one they all have.
  return abort.isNull() ? w.style()->standardIcon(QStyle::SP_DialogCancelButton) : abort;
}

}  // namespace

void ApplyGlyphs(QWidget& form) {
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    const QString own = button->property("glyph").toString();
    const QString stock = button->property("stockGlyph").toString();
    if (!own.isEmpty()) button->setIcon(GlyphIcon(own));
    // When both properties are set, the stock icon is applied last and wins.
    if (!stock.isEmpty()) button->setIcon(StockIcon(*button, stock));
    if (!own.isEmpty() || !stock.isEmpty()) button->setIconSize(QSize(18, 18));
  }
}
