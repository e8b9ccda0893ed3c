#pragma once

#include <QProgressBar>
#include <QString>

// A progress bar that reports a count line ("2 of 5") as its value to assistive technology,
// where a plain one reports the bare number; what it draws is a plain bar's.
class CountedProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit CountedProgressBar(QWidget* parent = nullptr);

  // The bar at done of total, reported as text.
  void SetCount(int done, int total, const QString& text);
  const QString& CountText() const { return countText_; }

 private:
  QString countText_;
};
