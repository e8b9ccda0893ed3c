#include "batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals) {
  std::vector<std::string> inputs;
  for (const std::string& arg : args) {
    std::error_code ec;
    if (!fs::is_directory(PathFromUtf8(arg), ec)) {
      inputs.push_back(arg);
      continue;
    }
    std::vector<std::string> names;
    try {
      names = FileNamesIn(arg, EndsInPcm);
    } catch (const EInOutError& e) {
      report.Failed(arg, e.what());
      ++totals.Failed;
      continue;
    }
    if (names.empty()) {
      report.Failed(arg, "no .pcm files");
      ++totals.Failed;
      continue;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) inputs.push_back(InFolder(arg, name));
  }
  return inputs;
}

namespace {

// What the run has written, or in a dry run would have: by identity where a file is there,
// by name where none is yet.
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
  FoldedNames(const std::string& folder, const std::vector<std::string>& inputs)
      : folds_(!inputs.empty() && FolderFoldsCase(folder, true)) {
    if (!folds_) return;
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
                        const Written& written, const FoldedNames& folded) {
  const auto id = IdentityOf(output);
  if ((id && inputs.count(*id)) || folded.IsInput(output)) {
    return InOutErrorMessage(FileErrorCode::SharingViolation) + " (" + output +
           " is also an input of this run)";
  }
  if (written.Has(output, id) || folded.IsWritten(output)) {
    return output + " was already written by this run; not overwritten";
  }
  return {};
}

}  // namespace

void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals) {
  // By identity, not by name, so that links and case-folding file systems cannot hide a
  // collision; in hash sets, so that a run of thousands of files checks in linear time.
  IdentitySet inputIds;
  Written written;
  for (const std::string& input : inputs) {
    if (const auto id = IdentityOf(input)) inputIds.insert(*id);
  }
  FoldedNames folded(options.OutputFolder, inputs);
  ConversionBuffers buffers;  // once for the run, not once per file
  // What killed runs left in the output folder: once, before this run adds its own.
  if (!options.DryRun && !inputs.empty()) RemoveLeftoverTemporaryFiles(options.OutputFolder);
  const ExistingOutput existing =
      options.NoClobber ? ExistingOutput::Keep : ExistingOutput::Replace;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    if (report.StopRequested()) {
      totals.NotConverted += static_cast<int>(inputs.size() - i);
      return;
    }
    report.Starting(i, inputs.size(), input);
    const std::string output = options.OutputFolder + MakeOutputName(input, options.Kind);
    try {
      // What is wrong with the input itself comes first: a missing file is not a collision.
      RequireExistingFile(input);
      if (const std::string conflict = RunConflict(output, inputIds, written, folded);
          !conflict.empty()) {
        report.Failed(input, conflict);
        ++totals.Failed;
        continue;
      }
      if (options.DryRun) {
        CheckConversion({input, options.OutputFolder, options.Kind, options.FrequencyText},
                        existing);
        report.WouldWrite(input, output);
      } else {
        RunConversion({input, options.OutputFolder, options.Kind, options.FrequencyText}, existing,
                      &buffers);
      }
    } catch (const EInOutError& e) {
      if (options.NoClobber && e.ErrorCode() == FileErrorCode::FileExists) {
        report.Skipped(input, output);
        ++totals.Skipped;
        continue;
      }
      report.Failed(e.Path().empty() ? input : e.Path(), e.what());
      ++totals.Failed;
      continue;
    }
    ++totals.Converted;
    written.Add(output);
    folded.AddWritten(output);
    std::error_code ec;
    const std::uintmax_t size = options.DryRun ? 0 : fs::file_size(PathFromUtf8(output), ec);
    if (!ec) totals.BytesWritten += size;
  }
}

}  // namespace pcm::batch
