#include "batch_summary.h"

#include "batch/batch_text.h"

namespace pcm::ui {

std::string SummaryText(const batch::BatchTotals& totals,
                        const std::vector<std::string>& failures) {
  std::string text = batch::CountsText(totals);
  const std::string notConverted = batch::NotConvertedText(totals);
  if (!notConverted.empty()) text += "\n" + notConverted;
  if (!failures.empty()) text += "\n";
  for (std::size_t i = 0; i < failures.size() && i < kListedFailures; ++i) {
    text += "\n" + failures[i];
  }
  if (failures.size() > kListedFailures) {
    text += "\n(" + std::to_string(failures.size() - kListedFailures) + " more)";
  }
  return text;
}

BatchSummary SummaryOf(const batch::BatchTotals& totals, const std::vector<std::string>& failures) {
  BatchSummary summary{totals, SummaryText(totals, failures), totals.Failed > 0, {}};
  if (failures.size() > kListedFailures) {
    for (std::size_t i = 0; i < failures.size(); ++i) {
      summary.details += (i ? "\n" : "") + failures[i];
    }
  }
  return summary;
}

}  // namespace pcm::ui
