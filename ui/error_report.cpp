#include "error_report.h"

#include <QMessageBox>

#include "application.h"

void ShowErrorReport(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message + QLatin1Char('.'),
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
