#include "batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/in_out_error.h"
#include "platform/paths.h"

namespace pcm::batch {

namespace fs = std::filesystem;

namespace {

using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

bool EndsInPcm(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".pcm";
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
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

// Why this run must not write input's output, or an empty text when it may.
std::string RunConflict(const std::string& output, const IdentitySet& inputs,
                        const Written& written) {
  const auto id = IdentityOf(output);
  if (id && inputs.count(*id)) {
    return InOutErrorMessage(FileErrorCode::SharingViolation) + " (" + output +
           " is also an input of this run)";
  }
  if (written.Has(output, id)) return output + " was already written by this run; not overwritten";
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
      if (const std::string conflict = RunConflict(output, inputIds, written); !conflict.empty()) {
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
    std::error_code ec;
    const std::uintmax_t size = options.DryRun ? 0 : fs::file_size(PathFromUtf8(output), ec);
    if (!ec) totals.BytesWritten += size;
  }
}

}  // namespace pcm::batch
