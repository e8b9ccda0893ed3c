#pragma once

#include <QStringList>
#include <memory>

#include "batch/batch.h"

class QWidget;
class BatchProgressDialog;

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. Shown, modal to the application, from
// the start to the end of the run, so the owner takes no input meanwhile; events are processed
// between inputs, so the dialog repaints and Cancel is heard.
class BatchProgress : public pcm::batch::BatchReport {
 public:
  explicit BatchProgress(QWidget* owner);
  ~BatchProgress() override;

  void Starting(std::size_t done, std::size_t total, const std::string& input) override;
  void Failed(const std::string& path, const std::string& message) override;
  bool StopRequested() override;

  // One "PATH: message." line for each failure, in the order they came.
  const QStringList& Failures() const { return failures_; }

 private:
  std::unique_ptr<BatchProgressDialog> dialog_;
  QStringList failures_;
};
