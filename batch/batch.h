#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion.h"

// Many conversions in one run, each through the engine's RunConversion.
namespace pcm::batch {

struct BatchOptions {
  TOutputKind kind = okWav;
  std::string frequencyText = "16";
  std::string outputFolder;  // ends in a separator, or empty for the current folder
  bool noClobber = false;    // an existing output is kept and its input skipped
  bool dryRun = false;       // every check of a real run, but nothing is written
  // A dry run's outputFolder that its real run makes first, in a parent that is there: an
  // empty folder, where no output can be tried yet and none is an input.
  bool outputFolderToMake = false;
};

struct BatchTotals {
  int converted = 0;  // in a dry run: would be converted
  int skipped = 0;
  int failed = 0;
  int notConverted = 0;  // inputs left out because the run was stopped
  std::uintmax_t bytesWritten = 0;
};

// What a batch tells its user as it goes.
class BatchReport {
 public:
  virtual ~BatchReport() = default;
  virtual void Starting(std::size_t done, std::size_t total, const std::string& input) = 0;
  // path is the file that failed: the input, or the output that could not be made.
  virtual void Failed(const std::string& path, const std::string& message) = 0;
  // With noClobber: output exists, so input is not converted.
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
  // A path as the user knows it, for the paths that messages name; the page's engine sees its
  // files under a tree of its own.
  virtual std::string ShownPath(const std::string& path) const { return path; }
};

// The files that the arguments name: a folder stands for its files whose names end in ".pcm",
// in any case, or in ".pcm" and a CD's version (";1"), sorted by name; a CD image (a file whose
// name ends in ".iso", ".cue" or ".bin", in any case) for such files in every folder of it,
// sorted by their paths in it, each named by a path through the image; a .bin given with the
// .cue that names it is that .cue's image. Anything else is taken as a file, whatever its name.
// A folder or image that cannot be listed, a folder of an image that cannot be read, and one
// that holds no such file, are reported and counted as failed.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals);

// One run over a list of inputs, an input at a time, with what the run has to remember between
// them; a caller may convert one input, return, and take the next in a later call. An input
// whose output would replace an input of this run, or an output this run has already written,
// fails without touching it.
class BatchRun {
 public:
  // Takes what the outputs are checked against (the inputs by identity, and where the output
  // folder folds case, their names there) and, unless it is a dry run, removes what killed
  // runs left in the output folder: once, before this run adds its own.
  BatchRun(std::vector<std::string> inputs, BatchOptions options);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Moves to the next input and reports it as Starting; false once none is left. A stop that
  // report asks for here leaves that input and every later one unconverted: a run stops
  // between files only. Until ConvertInput, it keeps the input begun, so that an answer given
  // twice skips none.
  bool NextInput(BatchReport& report, BatchTotals& totals);
  // All of that input's checks and its conversion, each failure reported and counted.
  void ConvertInput(BatchReport& report, BatchTotals& totals);
  // The input that NextInput would begin after the one begun, or empty at the last: a reader
  // that fetches ahead can start on it while the one begun converts.
  std::string UpcomingInput() const;

 private:
  struct State;
  std::vector<std::string> inputs_;
  BatchOptions options_;
  std::unique_ptr<State> state_;
  std::size_t next_ = 0;
  std::optional<std::size_t> current_;
};

// Converts every input in turn, reporting each failure and going on with the next; a
// BatchRun's steps, one input after another.
void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals);

}  // namespace pcm::batch
