#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion.h"

// Many conversions in one run, each through the engine's RunConversion.
namespace pcm::batch {

struct BatchOptions {
  TOutputKind Kind = okWav;
  std::string FrequencyText = "16";
  std::string OutputFolder;  // ends in a separator, or empty for the current folder
  bool NoClobber = false;    // an existing output is kept and its input skipped
  bool DryRun = false;       // every check of a real run, but nothing is written
};

struct BatchTotals {
  int Converted = 0;  // in a dry run: would be converted
  int Skipped = 0;
  int Failed = 0;
  int NotConverted = 0;  // inputs left out because the run was stopped
  std::uintmax_t BytesWritten = 0;
};

// What a batch tells its user as it goes.
class BatchReport {
 public:
  virtual ~BatchReport() = default;
  virtual void Starting(std::size_t done, std::size_t total, const std::string& input) = 0;
  // path is the file that failed: the input, or the output that could not be made.
  virtual void Failed(const std::string& path, const std::string& message) = 0;
  // With NoClobber: output exists, so input is not converted.
  virtual void Skipped(const std::string& input, const std::string& output) {
    (void)input, (void)output;
  }
  // In a dry run: input would be written to output.
  virtual void WouldWrite(const std::string& input, const std::string& output) {
    (void)input, (void)output;
  }
  // Asked before each input: a run stops between files only, so no output is ever left
  // half-written, and the input shown as being converted is finished first.
  virtual bool StopRequested() { return false; }
};

// The files that the arguments name: a folder stands for its files whose names end in ".pcm",
// in any case, or in ".pcm" and a CD's version (";1"), sorted by name; anything else is taken as a
// file, whatever its name. A folder that cannot be listed, or that holds no such file, is reported
// and counted as failed.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals);

// Converts every input in turn, reporting each failure and going on with the next. An input
// whose output would replace an input of this run, or an output this run has already written,
// fails without touching it. A stop leaves the inputs not yet started unconverted.
void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals);

}  // namespace pcm::batch
