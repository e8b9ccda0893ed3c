/*
 * Builds the fixed texts of a batch from its totals and failures, the same for the batch tool and
 * the windows; each function uses only its arguments and keeps no state.
 */
#include "batch_text.h"

namespace pcm::batch {

std::string ProgressText(std::size_t done, std::size_t total) {
  // done is counted from zero, so done 2 with total 234 gives "3 of 234".
  return std::to_string(done + 1) + " of " + std::to_string(total);
}

std::string CountsText(const BatchTotals& totals, bool showSkipped) {
  std::string text = std::to_string(totals.converted) + " converted, ";
  if (showSkipped) text += std::to_string(totals.skipped) + " skipped, ";
  return text + std::to_string(totals.failed) + " failed";
}

std::string FailureLine(const std::string& path, const std::string& message) {
  return path + ": " + message + ".";
}

std::string NotConvertedText(const BatchTotals& totals) {
  if (totals.notConverted == 0) return {};
  return "Stopped: " + std::to_string(totals.notConverted) +
         (totals.notConverted == 1 ? " file" : " files") + " not converted.";
}

}  // namespace pcm::batch
