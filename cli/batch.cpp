#include "batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/in_out_error.h"
#include "platform/os_error_map.h"
#include "platform/paths.h"

namespace pcm::batch {

namespace fs = std::filesystem;

namespace {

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

// Whether path is one of the outputs already written, by any name (case-folding file systems,
// links): only a path that exists can be.
bool AlreadyWritten(const std::string& path, const std::vector<std::string>& written) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  return std::any_of(written.begin(), written.end(), [&](const std::string& earlier) {
    std::error_code ignored;
    return fs::equivalent(path, earlier, ignored);
  });
}

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& args, BatchReport& report,
                                      BatchTotals& totals) {
  std::vector<std::string> inputs;
  for (const std::string& arg : args) {
    std::error_code ec;
    if (!fs::is_directory(arg, ec)) {
      inputs.push_back(arg);
      continue;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code typeError;
      if (EndsInPcm(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    if (ec) {
      report.Failed(arg,
                    InOutErrorMessage(NativePathStyle == PathStyle::Windows
                                          ? ec.value()
                                          : WindowsCodeFromErrno(ec.value(), FileOp::OpenInput)));
      ++totals.Failed;
      continue;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) inputs.push_back(InFolder(arg, name));
  }
  return inputs;
}

void RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
              BatchReport& report, BatchTotals& totals) {
  std::vector<std::string> written;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    report.Starting(i, inputs.size(), input);
    const std::string output = options.OutputFolder + MakeOutputName(input, options.Kind);
    if (AlreadyWritten(output, written)) {
      report.Failed(input, output + " was already written by this run; not overwritten");
      ++totals.Failed;
      continue;
    }
    try {
      RunConversion({input, options.OutputFolder, options.Kind, options.FrequencyText});
    } catch (const EInOutError& e) {
      report.Failed(input, e.what());
      ++totals.Failed;
      continue;
    }
    written.push_back(output);
    ++totals.Converted;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(output, ec);
    if (!ec) totals.BytesWritten += size;
  }
}

}  // namespace pcm::batch
