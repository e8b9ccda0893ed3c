/*
 * Turns command-line arguments into a list of input paths and converts them one by one, reporting
 * through a BatchReport and counting in BatchTotals. ExpandInputs keeps an argument that is not a
 * folder as it stands. It replaces a folder with its regular files ending in .pcm, in any case,
 * sorted by name; a folder that cannot be listed or holds none is reported failed. RunBatch
 * refuses any output that is the same file as an input or as an output already written this run.
 * It converts the rest and adds each written output's size to the totals.
 */
#include "batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "platform/file.h"
#include "platform/in_out_error.h"
#include "platform/os_error_map.h"
#include "platform/paths.h"

namespace pcm::batch {

namespace fs = std::filesystem;

namespace {

using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

// Compares only the last four bytes, folded to lower case: "A.PCM" and "x.Pcm" match, and a
// three-byte name never does.
bool EndsInPcm(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".pcm";
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals) {
  std::vector<std::string> inputs;
  for (const std::string& arg : args) {
    std::error_code ec;
    // Anything that is not a folder passes through unchanged, including a missing path or one
    // whose status fails, so that its conversion reports its own error.
    if (!fs::is_directory(arg, ec)) {
      inputs.push_back(arg);
      continue;
    }
    std::vector<std::string> names;
    // Iteration stops at the first listing error; ec then holds it, and the whole folder fails
    // even if some names were already gathered.
    for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code typeError;
      // typeError is not looked at: an entry whose type cannot be read is simply left out.
      if (EndsInPcm(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    if (ec || names.empty()) {
      // On POSIX the errno value is first mapped to a Windows code, so that both platforms take
      // their message from the same table.
      report.Failed(
          arg, ec ? InOutErrorMessage(NativePathStyle == PathStyle::Windows
                                          ? ec.value()
                                          : WindowsCodeFromErrno(ec.value(), FileOp::OpenInput))
                  : "no .pcm files");
      ++totals.Failed;
      continue;
    }
    // Byte order, so "B.pcm" comes before "a.pcm".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) inputs.push_back(InFolder(arg, name));
  }
  return inputs;
}

void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals) {
  // By identity, not by name, so that links and case-folding file systems cannot hide a
  // collision; in hash sets, so that a run of thousands of files checks in linear time.
  IdentitySet inputIds, written;
  for (const std::string& input : inputs) {
    // An input that does not exist has no identity and is left out here; its own conversion then
    // fails.
    if (const auto id = IdentityOf(input)) inputIds.insert(*id);
  }
  auto fail = [&](const std::string& path, const std::string& message) {
    report.Failed(path, message);
    ++totals.Failed;
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    report.Starting(i, inputs.size(), input);
    const std::string output = options.OutputFolder + MakeOutputName(input, options.Kind);
    // An output that does not exist yet has no identity, so both checks below are skipped for it.
    if (const auto id = IdentityOf(output)) {
      if (inputIds.count(*id)) {
        fail(input, InOutErrorMessage(ErrorCode::SharingViolation) + " (" + output +
                        " is also an input of this run)");
        continue;
      }
      // Two inputs whose outputs land on the same file: the second fails rather than replace what
      // the first wrote.
      if (written.count(*id)) {
        fail(input, output + " was already written by this run; not overwritten");
        continue;
      }
    }
    try {
      RunConversion({input, options.OutputFolder, options.Kind, options.FrequencyText});
    } catch (const EInOutError& e) {
      // The error's own path when it carries one, such as the output, and otherwise the input.
      fail(e.Path().empty() ? input : e.Path(), e.what());
      continue;
    }
    ++totals.Converted;
    // Recorded only after a successful conversion, so a failed one does not block a later input
    // from the same output.
    if (const auto id = IdentityOf(output)) written.insert(*id);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(output, ec);
    // A size that cannot be read is left out of BytesWritten, but the file still counts as
    // converted.
    if (!ec) totals.BytesWritten += size;
  }
}

}  // namespace pcm::batch
