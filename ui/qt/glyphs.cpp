#include "glyphs.h"

#include <QAbstractButton>
#include <QFile>
#include <QPixmap>
#include <QStyle>
#include <QVariant>
#include <QWidget>

QIcon GlyphIcon(const QString& resource) {
  const QPixmap strip(resource);
  const int side = strip.height();
  QIcon icon;
  icon.addPixmap(strip.copy(0, 0, side, side), QIcon::Normal);
  icon.addPixmap(strip.copy(side, 0, side, side), QIcon::Disabled);
  return icon;
}

namespace {

// Qt's own pictures for the stock kinds, the ones its styles fall back on, taken straight from
// its resources: asking the style first searches the desktop's icon theme, which costs more
// than the rest of the window's start and finds no such icon on most desktops.
QIcon QtStockIcon(const char* name) {
  QIcon icon;
  for (const int size : {16, 32, 128}) {
    const QString file =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-%1-%2.png")
            .arg(QLatin1String(name))
            .arg(size);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

QIcon StockIcon(const QWidget& w, const QString& kind) {
  const bool ok = kind == QLatin1String("ok");
  // Not every style draws an abort picture; cancel is the nearest one they all have.
  QIcon icon = QtStockIcon(ok ? "ok" : "cancel");
  if (!icon.isNull()) return icon;
  if (ok) return w.style()->standardIcon(QStyle::SP_DialogOkButton);
  QIcon abort = w.style()->standardIcon(QStyle::SP_DialogAbortButton);
  return abort.isNull() ? w.style()->standardIcon(QStyle::SP_DialogCancelButton) : abort;
}

}  // namespace

void ApplyGlyphs(QWidget& form) {
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    const QString own = button->property("glyph").toString();
    const QString stock = button->property("stockGlyph").toString();
    if (!own.isEmpty()) button->setIcon(GlyphIcon(own));
    if (!stock.isEmpty()) button->setIcon(StockIcon(*button, stock));
    if (!own.isEmpty() || !stock.isEmpty()) button->setIconSize(QSize(18, 18));
  }
}
