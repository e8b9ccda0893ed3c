#include "error_report.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "application.h"
#include "caption_width.h"

void ShowErrorReport(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message + QLatin1Char('.'),
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // The box sizes itself to its text and would cut the caption of a short message; a strut
  // across its layout keeps it as wide as the caption needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box, box.windowTitle()), 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}
