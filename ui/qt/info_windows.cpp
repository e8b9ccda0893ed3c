/*
 * Builds the About and file-list windows: each lays out its form at the given pixel density, then
 * fills its text box from a text in the resources, which is left empty when that text cannot be
 * opened.
 */
#include "info_windows.h"

#include <QFile>

#include "error_report.h"

namespace {

// A text shipped in the resources, without the newline that ends its last line.
QString ResourceText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  // Only one newline goes, so a text ending in two newlines keeps an empty last line.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

Tfrm_About::Tfrm_About(QWidget* owner, double pixelsPerInch) : ClassicDialog(owner) {
  setupUi(this);
  FinishLayout(pixelsPerInch, Frame::kFixed);
  Memo1->setPlainText(ResourceText(QStringLiteral(":/about.txt")));
}

void Tfrm_About::pb_ExitClick() {
  RunHandler(this, [this] { close(); });
}

Tfrm_List::Tfrm_List(QWidget* owner, double pixelsPerInch) : ClassicDialog(owner) {
  setupUi(this);
  FinishLayout(pixelsPerInch, Frame::kResizable);
  Memo1->setPlainText(ResourceText(QStringLiteral(":/file_list.txt")));
}
