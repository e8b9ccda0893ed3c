#pragma once

#include <cstddef>
#include <string>

#include "batch.h"

// The words of a batch, the same in the batch tool and in the windows.
namespace pcm::batch {

// "3 of 234": the input being converted, counted from one.
std::string ProgressText(std::size_t done, std::size_t total);

// "N converted, N failed", or "N converted, N skipped, N failed".
std::string CountsText(const BatchTotals& totals, bool showSkipped = false);

// "PATH: message.": one failure, naming the file that failed.
std::string FailureLine(const std::string& path, const std::string& message);

// What a stopped run left undone, or an empty text when it ran to the end.
std::string NotConvertedText(const BatchTotals& totals);

}  // namespace pcm::batch
