#include "batch_text.h"

namespace pcm::batch {

std::string ProgressText(std::size_t done, std::size_t total) {
  return std::to_string(done + 1) + " of " + std::to_string(total);
}

std::string CountsText(const BatchTotals& totals, bool showSkipped) {
  std::string text = std::to_string(totals.Converted) + " converted, ";
  if (showSkipped) text += std::to_string(totals.Skipped) + " skipped, ";
  return text + std::to_string(totals.Failed) + " failed";
}

std::string FailureLine(const std::string& path, const std::string& message) {
  return path + ": " + message + ".";
}

std::string NotConvertedText(const BatchTotals& totals) {
  if (totals.NotConverted == 0) return {};
  return "Stopped: " + std::to_string(totals.NotConverted) +
         (totals.NotConverted == 1 ? " file" : " files") + " not converted.";
}

}  // namespace pcm::batch
