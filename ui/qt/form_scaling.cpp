/*
 * Rescales a loaded form from layout pixels to the target pixels per inch: the form's fonts, its
 * direct children's geometry and fonts, then its own size and screen place, each value rounded
 * separately.
 */
#include "form_scaling.h"

#include <QFont>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "ui/layout_metrics.h"

namespace {

// lround rounds halves away from zero: 25 at scale 1.5 is 37.5, which becomes 38.
int Scaled(int v, double scale) {
  return static_cast<int>(std::lround(v * scale));
}

void ScaleFont(QWidget& w, double scale) {
  const QVariant height = w.property("charHeight");
  if (!height.isValid()) return;
  QFont font = w.font();
  // Kept at one pixel or more, so a tiny scale cannot give a zero pixel size.
  font.setPixelSize(std::max(1, Scaled(height.toInt(), scale)));
  w.setFont(font);
}

}  // namespace

double LayoutScaleFor(const QWidget& form, double pixelsPerInch) {
  // At 144 pixels per inch the factor is 144 / 120 = 1.2; zero or a negative value falls back to
  // the form's logical DPI.
  return (pixelsPerInch > 0 ? pixelsPerInch : form.logicalDpiX()) / pcm::ui::kLayoutPixelsPerInch;
}

void ScaleForm(QWidget& form, double scale) {
  ScaleFont(form, scale);
  // The layout's controls only: the parts inside a control (a memo's scroll bars) follow it.
  for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Child windows are not part of this layout, so they keep their own geometry.
    if (child->isWindow()) continue;
    const QRect g = child->geometry();
    child->setGeometry(Scaled(g.x(), scale), Scaled(g.y(), scale), Scaled(g.width(), scale),
                       Scaled(g.height(), scale));
    ScaleFont(*child, scale);
  }
  const QSize client = form.size();
  form.resize(Scaled(client.width(), scale), Scaled(client.height(), scale));
  const QVariant pos = form.property("screenPos");
  if (pos.isValid()) {
    form.move(Scaled(pos.toPoint().x(), scale), Scaled(pos.toPoint().y(), scale));
  }
}

void AlignToTop(QWidget& form) {
  for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // An unset property converts to false, so unmarked children are left alone.
    if (!child->property("alignTop").toBool()) continue;
    child->setGeometry(0, 0, form.width(), child->height());
  }
}
