/*
 * Builds the text of the box that ends a batch run: the count lines, a blank line, at most
 * kListedFailures failure lines, then a count of the rest. SummaryOf pairs that text with the
 * totals and the icon flag. Only when lines were left out does it also add every failure line as
 * details. NotDownloaded depends on SummaryText starting with exactly CountLines' text.
 */
#include "batch_summary.h"

#include "batch/batch_text.h"

namespace pcm::ui {

namespace {

// The summary's first lines: the counts, and what a stop left undone.
std::string CountLines(const batch::BatchTotals& totals) {
  std::string text = batch::CountsText(totals);
  const std::string notConverted = batch::NotConvertedText(totals);
  if (!notConverted.empty()) text += "\n" + notConverted;
  return text;
}

}  // namespace

std::string SummaryText(const batch::BatchTotals& totals,
                        const std::vector<std::string>& failures) {
  std::string text = CountLines(totals);
  // With each line below led by "\n", this extra "\n" leaves a blank line after the counts.
  if (!failures.empty()) text += "\n";
  for (std::size_t i = 0; i < failures.size() && i < kListedFailures; ++i) {
    text += "\n" + failures[i];
  }
  // For example, 13 failures list the first 10, then "(3 more)".
  if (failures.size() > kListedFailures) {
    text += "\n(" + std::to_string(failures.size() - kListedFailures) + " more)";
  }
  return text;
}

BatchSummary SummaryOf(const batch::BatchTotals& totals, const std::vector<std::string>& failures) {
  // The icon follows the totals' failed count, not whether any failure lines were given.
  BatchSummary summary{totals, SummaryText(totals, failures), totals.failed > 0, {}};
  if (failures.size() > kListedFailures) {
    for (std::size_t i = 0; i < failures.size(); ++i) {
      summary.details += (i ? "\n" : "") + failures[i];
    }
  }
  return summary;
}

std::string NotDownloadedMessage(int converted, const std::string& message) {
  // For example, 1 gives "The file converted" and 3 gives "The 3 files converted".
  const std::string what = converted == 1 ? "The file converted"
                                          : "The " + std::to_string(converted) + " files converted";
  return what + " could not be downloaded: " + message;
}

BatchSummary NotDownloaded(BatchSummary summary, const std::string& message) {
  const std::string line = NotDownloadedMessage(summary.totals.converted, message) + ".";
  // CountLines is rebuilt from the same totals, so its length is where the counts end. The line
  // goes there, before the blank line and the failures.
  summary.text.insert(CountLines(summary.totals).size(), "\n" + line);
  summary.failed = true;
  return summary;
}

}  // namespace pcm::ui
