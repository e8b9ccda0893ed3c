#pragma once

#include <QProgressDialog>
#include <QStringList>

#include "batch/batch.h"

class QLabel;

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. Events are processed between inputs,
// so the dialog repaints and Cancel is heard; the owner takes no input meanwhile.
class BatchProgress : public pcm::batch::BatchReport {
 public:
  explicit BatchProgress(QWidget* owner);

  void Starting(std::size_t done, std::size_t total, const std::string& input) override;
  void Failed(const std::string& path, const std::string& message) override;
  bool StopRequested() override;

  // One "PATH: message." line for each failure, in the order they came.
  const QStringList& Failures() const { return failures_; }

 private:
  QProgressDialog dialog_;
  QLabel* label_;
  QStringList failures_;
};
