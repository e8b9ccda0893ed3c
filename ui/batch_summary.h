#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/batch.h"

// The box that ends a batch run from the window, the same in every front-end.
namespace pcm::ui {

// A box is no place for a thousand lines: it lists this many failures and counts the rest.
inline constexpr std::size_t kListedFailures = 10;

// "N converted, N failed", what a stop left undone, then after a blank line the first
// failures, one "PATH: message." line each, and "(N more)".
std::string SummaryText(const batch::BatchTotals& totals, const std::vector<std::string>& failures);

// Everything the box shows, so that no front-end builds any of it.
struct BatchSummary {
  batch::BatchTotals totals;
  std::string text;     // SummaryText
  bool failed = false;  // the stop icon where any input failed, else the information icon
  // Every failure line, one a line, where the text leaves some out (a box's details button
  // shows them); else empty.
  std::string details;
};

BatchSummary SummaryOf(const batch::BatchTotals& totals, const std::vector<std::string>& failures);

// Why what a run converted never reached the user, where its outputs are handed over after the
// run (a page's download that could not be offered): "The 3 files converted could not be
// downloaded: message", without the full stop an error report adds.
std::string NotDownloadedMessage(int converted, const std::string& message);

// The summary of such a run: its counts, then that line, full stop and all, before the failures;
// with the stop icon, so that no summary says "converted" of outputs the user did not get.
BatchSummary NotDownloaded(BatchSummary summary, const std::string& message);

}  // namespace pcm::ui
