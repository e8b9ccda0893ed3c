#include "error_report.h"

#include <QGridLayout>
#include <QSpacerItem>

#include "application.h"
#include "caption_width.h"
#include "ui/fields.h"

void ShowReportBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                   const QString& informative, const QString& details) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // A path may hold what reads as a tag ("<b>.pcm"): every text here is plain.
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(informative);
  box.setDetailedText(details);
  // The box sizes itself to its text and would cut the caption of a short message; a strut
  // across its layout keeps it as wide as the caption needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box, box.windowTitle()), 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}

void ShowErrorReport(QWidget* parent, const QString& message) {
  ShowReportBox(parent, QMessageBox::Critical,
                QString::fromStdString(pcm::ui::ErrorReportText(message.toStdString())));
}
