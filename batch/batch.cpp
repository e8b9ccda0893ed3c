#include "batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "image/image_input.h"
#include "platform/case_fold.h"
#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/in_out_error.h"
#include "platform/paths.h"

namespace pcm::batch {

namespace fs = std::filesystem;

namespace {

using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

// A CD mounted without name mapping shows its files with their version: "001.PCM;1".
bool EndsInPcm(const std::string& listed) {
  const std::string_view name = WithoutVersion(listed);
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".pcm";
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(PathFromUtf8(path), ec);
}

// The files of the .cue files given that open as images: a .bin given with its .cue is that
// image, not a second one, and so is an audio track's. A cue that fails says so itself, and
// the files it names are then taken as given.
IdentitySet FilesOfCues(const std::vector<std::string>& args) {
  IdentitySet files;
  for (const std::string& arg : args) {
    if (!image::IsCueName(arg) || !IsRegularFile(arg)) continue;
    try {
      const image::OpenedImage opens(arg);
    } catch (const EInOutError&) {
      continue;
    }
    const auto cue = IdentityOf(arg);
    for (const std::string& file : image::CueFiles(arg)) {
      if (const auto id = IdentityOf(file); id && id != cue) files.insert(*id);
    }
  }
  return files;
}

// The *.pcm files in every folder of the image at arg, or its fault reported.
void ExpandImage(const std::string& arg, std::vector<std::string>& inputs, BatchReport& report,
                 BatchTotals& totals) {
  std::vector<std::string> files;
  bool faulted = false;
  try {
    files = image::FilesInImage(arg, EndsInPcm,
                                [&](const std::string& folder, const std::string& message) {
                                  report.Failed(folder, message);
                                  ++totals.failed;
                                  faulted = true;
                                });
  } catch (const EInOutError& e) {
    report.Failed(e.Path().empty() ? arg : e.Path(), e.what());
    ++totals.failed;
    return;
  }
  // A damaged folder has said why it gives nothing.
  if (files.empty() && !faulted) {
    report.Failed(arg, "no .pcm files");
    ++totals.failed;
  }
  inputs.insert(inputs.end(), files.begin(), files.end());
}

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals) {
  std::vector<std::string> inputs;
  const IdentitySet cueFiles = FilesOfCues(args);
  for (const std::string& arg : args) {
    std::error_code ec;
    if (image::IsImageName(arg) && IsRegularFile(arg)) {
      const auto id = IdentityOf(arg);
      if (!(id && cueFiles.count(*id))) ExpandImage(arg, inputs, report, totals);
      continue;
    }
    if (!fs::is_directory(PathFromUtf8(arg), ec)) {
      inputs.push_back(arg);
      continue;
    }
    std::vector<std::string> names;
    try {
      names = FileNamesIn(arg, EndsInPcm);
    } catch (const EInOutError& e) {
      report.Failed(arg, e.what());
      ++totals.failed;
      continue;
    }
    if (names.empty()) {
      report.Failed(arg, "no .pcm files");
      ++totals.failed;
      continue;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) inputs.push_back(InFolder(arg, name));
  }
  return inputs;
}

namespace {

// The folder that holds folder (which ends in a separator), in the same form; empty for the
// current one.
std::string ParentOf(const std::string& folder) {
  return ExtractFilePath(WithoutTrailingDelimiters(folder));
}

// The outputs the run has taken: written (or in a dry run would have), or with noClobber kept
// as an earlier run left them, which makes them this run's outputs as much: by identity where a
// file is there, by name where none is yet.
struct Written {
  IdentitySet ids;
  std::unordered_set<std::string> names;

  bool Has(const std::string& path, const std::optional<FileIdentity>& id) const {
    return (id && ids.count(*id)) || names.count(path);
  }
  void Add(const std::string& path) {
    if (const auto id = IdentityOf(path)) ids.insert(*id);
    names.insert(path);
  }
};

// The names of the output folder where it folds case: FAT and exFAT through FUSE give each
// spelling of a name an identity of its own, so identity alone sees two files where the folder
// has one. Names are then compared case-folded as well: the inputs that lie in the folder, and
// what the run has written there.
class FoldedNames {
 public:
  // A dry run asks as the real run does: its own empty file, made and removed at once, where
  // nothing else tells; else the two could answer differently for an empty folder.
  // A folder still to be made is asked of its parent, as it will be on the parent's volume;
  // no input lies in it.
  FoldedNames(const std::string& folder, bool toMake, const std::vector<std::string>& inputs)
      : folds_(!inputs.empty() && FolderFoldsCase(toMake ? ParentOf(folder) : folder, true)) {
    if (!folds_ || toMake) return;
    std::unordered_map<std::string, bool> inside;  // by each input folder as given
    for (const std::string& input : inputs) {
      auto [known, added] = inside.try_emplace(ExtractFilePath(input), false);
      // The same folder by identity, or by another spelling of its path or a link to it.
      if (added) known->second = SameFolderFolded(known->first, folder);
      if (known->second) inputs_.insert(Key(input));
    }
  }

  bool IsInput(const std::string& output) const { return folds_ && inputs_.count(Key(output)); }
  bool IsWritten(const std::string& output) const { return folds_ && written_.count(Key(output)); }
  void AddWritten(const std::string& output) {
    if (folds_) written_.insert(Key(output));
  }

 private:
  static std::string Key(const std::string& path) { return CaseFolded(OpenedFileName(path)); }

  bool folds_;
  std::unordered_set<std::string> inputs_, written_;
};

// Why this run must not write input's output, or an empty text when it may.
std::string RunConflict(const std::string& output, const IdentitySet& inputs,
                        const Written& written, const FoldedNames& folded,
                        const BatchReport& report) {
  const auto id = IdentityOf(output);
  if ((id && inputs.count(*id)) || folded.IsInput(output)) {
    return InOutErrorMessage(file_error_code::kSharingViolation) + " (" + report.ShownPath(output) +
           " is also an input of this run)";
  }
  if (written.Has(output, id) || folded.IsWritten(output)) {
    return report.ShownPath(output) + " was already written by this run; not overwritten";
  }
  return {};
}

}  // namespace

// The run's memory: kept between its inputs, so one input's checks see what the others did.
struct BatchRun::State {
  // By identity, not by name, so that links and case-folding file systems cannot hide a
  // collision; in hash sets, so that a run of thousands of files checks in linear time.
  IdentitySet inputIds;
  Written written;
  FoldedNames folded;
  ConversionBuffers buffers;  // once for the run, not once per file
  // For the whole run: a folder whose path leads elsewhere after an input fails every later one
  // too, whatever is mounted there by then.
  HeldFolder outputFolder;
  // An image is opened once for all its files, not once for each.
  image::KeptImages images;

  State(const std::vector<std::string>& inputs, const BatchOptions& options)
      : inputIds(IdentitiesOf(inputs)),
        folded(options.outputFolder, options.dryRun && options.outputFolderToMake, inputs),
        outputFolder(options.outputFolder) {}

  // A file inside an image counts as its image's files: the image, and the file its .cue
  // names, are the run's inputs as much, which no output may replace.
  static IdentitySet IdentitiesOf(const std::vector<std::string>& inputs) {
    IdentitySet ids;
    std::unordered_set<std::string> images;
    for (const std::string& input : inputs) {
      if (const auto id = IdentityOf(input)) {
        ids.insert(*id);
        continue;
      }
      const auto member = image::MemberOf(input);
      if (!member || !images.insert(member->image).second) continue;
      std::vector<std::string> files = image::CueFiles(member->image);
      files.push_back(member->image);
      for (const std::string& file : files) {
        if (const auto id = IdentityOf(file)) ids.insert(*id);
      }
    }
    return ids;
  }
};

BatchRun::BatchRun(std::vector<std::string> inputs, BatchOptions options)
    : inputs_(std::move(inputs)), options_(std::move(options)) {
  state_ = std::make_unique<State>(inputs_, options_);
  if (!options_.dryRun && !inputs_.empty()) RemoveLeftoverTemporaryFiles(options_.outputFolder);
}

BatchRun::~BatchRun() = default;

bool BatchRun::NextInput(BatchReport& report, BatchTotals& totals) {
  // Asked again before the input begun was converted: that one stays begun, never skipped.
  if (current_) return true;
  if (next_ == inputs_.size()) return false;
  if (report.StopRequested()) {
    totals.notConverted += static_cast<int>(inputs_.size() - next_);
    next_ = inputs_.size();
    return false;
  }
  current_ = next_++;
  report.Starting(*current_, inputs_.size(), inputs_[*current_]);
  return true;
}

std::string BatchRun::UpcomingInput() const {
  return next_ < inputs_.size() ? inputs_[next_] : std::string();
}

void BatchRun::ConvertInput(BatchReport& report, BatchTotals& totals) {
  if (!current_) return;
  const std::string& input = inputs_[*current_];
  current_.reset();
  const std::string output = options_.outputFolder + MakeOutputName(input, options_.kind);
  const ExistingOutput existing =
      options_.noClobber ? ExistingOutput::kKeep : ExistingOutput::kReplace;
  try {
    // What is wrong with the input itself comes first: a missing file is not a collision. A
    // file inside an image is looked for as it is opened.
    if (!image::MemberOf(input)) RequireExistingFile(input);
    if (const std::string conflict =
            RunConflict(output, state_->inputIds, state_->written, state_->folded, report);
        !conflict.empty()) {
      report.Failed(input, conflict);
      ++totals.failed;
      return;
    }
    const TConversionRequest request{input, options_.outputFolder, options_.kind,
                                     options_.frequencyText};
    if (options_.dryRun && options_.outputFolderToMake) {
      CheckInputOf(request);
      report.WouldWrite(input, output);
    } else if (options_.dryRun) {
      CheckConversion(request, existing);
      report.WouldWrite(input, output);
    } else {
      RunConversion(request, existing, &state_->buffers, &state_->outputFolder);
    }
  } catch (const EInOutError& e) {
    if (options_.noClobber && e.ErrorCode() == file_error_code::kFileExists) {
      report.Skipped(input, output);
      ++totals.skipped;
      // Another input whose output is this one collides with it, as without noClobber: a kept
      // output is not also the next input's.
      state_->written.Add(output);
      state_->folded.AddWritten(output);
      return;
    }
    report.Failed(e.Path().empty() ? input : e.Path(), e.what());
    ++totals.failed;
    return;
  }
  ++totals.converted;
  state_->written.Add(output);
  state_->folded.AddWritten(output);
  std::error_code ec;
  const std::uintmax_t size = options_.dryRun ? 0 : fs::file_size(PathFromUtf8(output), ec);
  if (!ec) totals.bytesWritten += size;
}

void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals) {
  BatchRun run(inputs, options);
  while (run.NextInput(report, totals)) run.ConvertInput(report, totals);
}

}  // namespace pcm::batch
