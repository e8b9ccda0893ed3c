// pcm2wav: converts many of the game's PCM files in one run.
#include "pcm2wav.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_text.h"
#include "console.h"
#include "console_text.h"
#include "convert/conversion.h"
#include "image/image_input.h"
#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/in_out_error.h"
#include "platform/int_parse.h"
#include "platform/paths.h"

namespace {

using pcm::cli::EscapeControlCharacters;
using pcm::cli::WriteText;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The width of a terminal that does not say.
constexpr int kAssumedColumns = 80;

// In two writes rather than one joined text: an out-of-memory line must not need memory.
void WriteLine(std::FILE* stream, std::string_view line) {
  WriteText(stream, line);
  WriteText(stream, "\n");
}

// Error lines always; a progress line only where a person watches a terminal, and never
// through a dry run's list.
class ConsoleReport : public pcm::batch::BatchReport {
 public:
  ConsoleReport(bool quiet, bool dryRun)
      : quiet_(quiet), progress_(!quiet && !dryRun && pcm::cli::IsTerminal(stderr)) {}
  ~ConsoleReport() override { ClearProgress(); }

  void Starting(std::size_t done, std::size_t total, const std::string& input) override {
    if (!progress_) return;
    ClearProgress();
    // Short of the last column, where the cursor would wrap: a line that wraps leaves its
    // first rows on screen when it is cleared.
    const int columns = pcm::cli::TerminalColumns(stderr);
    WriteText(stderr, pcm::cli::FitToColumns(
                          "[" + std::to_string(done) + "/" + std::to_string(total) + "] ", input,
                          (columns > 0 ? columns : kAssumedColumns) - 1));
    std::fflush(stderr);
    shown_ = true;
  }

  void Skipped(const std::string& input, const std::string& output) override {
    (void)input;
    // Not an error: quiet, a re-run of a whole CD says nothing of what it kept.
    if (!quiet_) Failed(output, "exists; not overwritten");
  }

  void WouldWrite(const std::string& input, const std::string& output) override {
    (void)input;
    WriteLine(stdout, EscapeControlCharacters(output));
  }

  void Failed(const std::string& path, const std::string& message) override {
    ClearProgress();
    const std::string line =
        pcm::batch::FailureLine(EscapeControlCharacters(path), EscapeControlCharacters(message));
    WriteLine(stderr, "pcm2wav: " + line);
  }

 private:
  void ClearProgress() {
    if (shown_) pcm::cli::ClearLine(stderr);
    shown_ = false;
  }

  bool quiet_;
  bool progress_;
  bool shown_ = false;
};

// The argument as typed that a leftover of the parser came from: "-n.pcm" leaves "-.pcm" once
// its "n" is taken as the flag -n.
std::string ArgumentOf(const std::string& extra, int argc, char** argv) {
  const std::string rest = extra.substr(1);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg == extra) return arg;
    const bool shortCluster = arg.size() > extra.size() && arg[0] == '-' && arg[1] != '-';
    if (shortCluster && arg.compare(arg.size() - rest.size(), rest.size(), rest) == 0) return arg;
  }
  return extra;
}

int Usage(const std::string& message) {
  WriteLine(stderr, "pcm2wav: " + EscapeControlCharacters(message));
  WriteLine(stderr, "Try 'pcm2wav --help' for more information.");
  return kExitUsage;
}

// The option given an empty value ("--rate=", or "-o" and then ""), with what it needs, or
// nothing: the parser would take the next argument for "--rate=", a file for a rate.
std::optional<std::string> EmptyOptionValue(int argc, char** argv) {
  static constexpr struct {
    const char *shortName, *longName, *needs;
  } kValued[] = {{"-r", "--rate", "a number"}, {"-o", "--output", "a folder"}};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    for (const auto& option : kValued) {
      const bool separate = (arg == option.shortName || arg == option.longName) && i + 1 < argc &&
                            argv[i + 1][0] == '\0';
      if (separate || arg == std::string(option.longName) + "=") {
        return std::string(option.longName) + " needs " + option.needs;
      }
    }
  }
  return std::nullopt;
}

// What was printed must have arrived: a full disk or a closed pipe is a failure too. A
// standard output closed from the start fails every run, even one with nothing to print
// there: the caller asked for a stream that was not given.
int FinishStandardOutput(int status, bool outputClosed) {
  std::cout.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout || outputClosed) {
    // A reader that has gone is said as the samples' own write says it, with the table's code.
    const std::string reason = outputClosed ? std::strerror(EBADF)
                               : pcm::cli::ReaderOfStandardOutputGone()
                                   ? pcm::InOutErrorMessage(pcm::file_error_code::kBrokenPipe)
                               : errno ? std::strerror(errno)
                                       : "write error";
    WriteLine(stderr, "pcm2wav: standard output: " + reason + ".");
    return kExitFailed;
  }
  return status;
}

// Where the one input's bytes go with --stdout: a pipe or a file, never a terminal.
int ConvertToStandardOutput(const std::vector<std::string>& inputs,
                            const pcm::TConversionRequest& settings, bool quiet, bool outputClosed,
                            ConsoleReport& report, pcm::batch::BatchTotals& totals) {
  if (inputs.size() != 1) {
    return Usage("--stdout takes exactly one input, not " + std::to_string(inputs.size()));
  }
  if (pcm::cli::IsTerminal(stdout)) {
    return Usage("--stdout: standard output is a terminal; pipe it or redirect it to a file");
  }
  // Nothing is read for a stream that is not there; FinishStandardOutput says why.
  if (outputClosed) return kExitFailed;
  pcm::TConversionRequest request = settings;
  request.InputPath = inputs.front();
  try {
    pcm::StandardOutput out;
    pcm::RunConversionTo(request, out);
    ++totals.converted;
  } catch (const pcm::EInOutError& e) {
    report.Failed(e.Path().empty() ? request.InputPath : e.Path(), e.what());
    ++totals.failed;
  }
  if (!quiet) WriteLine(stderr, pcm::batch::CountsText(totals));
  return totals.failed > 0 ? kExitFailed : 0;
}

// What a command line that parses asks for.
struct Options {
  bool raw = false;
  bool quiet = false;
  bool noClobber = false;
  bool dryRun = false;
  bool toStdout = false;
  std::string rate = "16";
  std::string output;       // ends in a separator, or empty for the current folder
  bool makeOutput = false;  // output is missing, and its parent is a folder
  std::vector<std::string> args;
};

// Whether --output names a folder to be made, as rsync makes its destination: one whose last
// part alone is missing. Anything else that is not a folder stays a usage error, and so does a
// name that begins with "=": "-o=out" gives the short option "=out", which no one means.
bool IsFolderToMake(const std::string& output) {
  const std::string_view path = pcm::WithoutTrailingDelimiters(output);
  std::error_code ec;
  if (path.empty() || path.front() == '=' || pcm::NameIsTaken(std::string(path))) return false;
  const std::string parent = pcm::ExtractFilePath(path);
  return parent.empty() || std::filesystem::is_directory(pcm::PathFromUtf8(parent), ec);
}

// The options of the command line, or the exit code when there is nothing to convert: 0 once
// --help or --version is printed, kExitUsage once bad usage is said.
std::variant<Options, int> ParseCommandLine(int argc, char** argv) {
  CLI::App app{
      "Converts the PCM sound files of the Pembrix: Quorrin CD into 8-bit mono WAV "
      "files, or headerless RAW files, named after their inputs.",
      "pcm2wav"};
  Options options;
  app.add_flag("-R,--raw", options.raw, "Write headerless RAW files instead of WAV files");
  app.add_option("-r,--rate", options.rate,
                 "Sample rate of the WAV files in kilohertz, 1 to 99, or in hexadecimal as $10 "
                 "(default 16)")
      ->type_name("KHZ");
  CLI::Option* outputOption = app.add_option("-o,--output", options.output,
                                             "Folder for the outputs (default: the current folder)")
                                  ->type_name("DIR");
  CLI::Option* noClobberOption = app.add_flag("-n,--no-clobber", options.noClobber,
                                              "Keep an existing output and skip its input");
  CLI::Option* dryRunOption =
      app.add_flag("--dry-run", options.dryRun,
                   "Print the output each input would get, with every check; write nothing");
  app.add_flag("--stdout", options.toStdout,
               "Write the output of the one input to standard output (a pipe or a file)")
      ->excludes(outputOption)
      ->excludes(noClobberOption)
      ->excludes(dryRunOption);
  app.add_flag("-q,--quiet", options.quiet, "Print nothing but the error lines");
  app.set_version_flag("-V,--version", "pcm2wav (pcmconvert) " PCM_VERSION);
  app.add_option("FILE_OR_FOLDER", options.args,
                 "Files to convert, whatever their names; folders whose *.pcm files (any "
                 "case) are converted in name order; CD images (.iso, .cue or .bin, any case) "
                 "whose *.pcm files in every folder are converted, read straight from the "
                 "image; put -- before a name that starts with -")
      ->required();
  // As in sox: a repeated option takes its last value.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_name() != "FILE_OR_FOLDER") {
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
  }
  // Unknown options are taken aside and named below, so that a file name that looks like an
  // option is explained rather than swallowed.
  app.allow_extras();
  if (const auto empty = EmptyOptionValue(argc, argv)) return Usage(*empty);
  std::string parseError;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    parseError = e.what();
  }
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;  // the end of the options, kept aside by the parser
    if (extra.size() > 1 && extra[0] == '-') {
      const std::string typed = ArgumentOf(extra, argc, argv);
      return Usage("unknown option '" + typed +
                   "'; to convert a file of that name, put -- before it: pcm2wav -- " + typed);
    }
    return Usage("unexpected argument '" + extra + "'");
  }
  if (!parseError.empty()) return Usage(parseError);
  // Names only, never an option's value: on Windows the program expands its own patterns.
  std::vector<std::string> names;
  for (const std::string& arg : options.args) {
    for (std::string& name : pcm::ExpandWildcards(arg)) names.push_back(std::move(name));
  }
  options.args = std::move(names);

  const auto khz = pcm::TryStrToInt(options.rate);
  if (!khz || *khz < 1 || *khz > 99) {
    return Usage("--rate: '" + options.rate + "' is not 1 to 99 kHz");
  }
  std::error_code ec;
  if (outputOption->count() > 0 &&
      !std::filesystem::is_directory(pcm::PathFromUtf8(options.output), ec)) {
    options.makeOutput = IsFolderToMake(options.output);
    if (!options.makeOutput) return Usage("--output: '" + options.output + "' is not a folder");
  }
  if (!options.output.empty() && !pcm::IsPathDelimiter(options.output.back())) {
    options.output += pcm::kNativePathStyle == pcm::PathStyle::kWindows ? '\\' : '/';
  }
  return options;
}

// Whether an output folder to be made would get anything: a run whose inputs are all missing
// leaves no new empty folder behind. A file in an image is there: the image listed it.
bool AnyInputIsThere(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (pcm::image::MemberOf(input)) return true;
    try {
      pcm::RequireExistingFile(input);
      return true;
    } catch (const pcm::EInOutError&) {
    }
  }
  return false;
}

// Makes the output folder, or in a dry run tries that its parent would take it; says which,
// unless quiet. False once a failure is reported.
bool MakeOutputFolder(const Options& options, ConsoleReport& report) {
  const std::string folder(pcm::WithoutTrailingDelimiters(options.output));
  try {
    if (options.dryRun) {
      pcm::CheckOutputCanBeMade(folder, pcm::ExistingOutput::kKeep);
    } else {
      pcm::CreateFolder(folder);
    }
  } catch (const pcm::EInOutError& e) {
    report.Failed(folder, e.what());
    return false;
  }
  if (!options.quiet) {
    WriteLine(stderr, std::string("pcm2wav: ") + (options.dryRun ? "would create" : "created") +
                          " the folder '" + EscapeControlCharacters(folder) + "'");
  }
  return true;
}

// Converts what the options name; gives the exit code.
int Run(const Options& options, bool outputClosed) {
  pcm::SetUpSignalsForOutputs();
  pcm::batch::BatchTotals totals;
  pcm::batch::BatchOptions batchOptions{options.raw ? pcm::okRaw : pcm::okWav,
                                        options.rate,
                                        options.output,
                                        options.noClobber,
                                        options.dryRun,
                                        options.makeOutput};
  {
    ConsoleReport report(options.quiet, options.dryRun);
    const std::vector<std::string> inputs = pcm::batch::ExpandInputs(options.args, report, totals);
    if (options.makeOutput && AnyInputIsThere(inputs) && !MakeOutputFolder(options, report)) {
      return kExitFailed;
    }
    if (options.toStdout) {
      if (totals.failed > 0) return kExitFailed;  // a folder that gave nothing
      return ConvertToStandardOutput(inputs, {{}, {}, batchOptions.kind, options.rate},
                                     options.quiet, outputClosed, report, totals);
    }
    pcm::batch::RunBatch(inputs, batchOptions, report, totals);
  }
  if (!options.quiet && !options.dryRun) {
    WriteLine(stdout, pcm::batch::CountsText(totals, options.noClobber) + ", " +
                          std::to_string(totals.bytesWritten) + " bytes written");
  }
  return totals.failed > 0 ? kExitFailed : 0;
}

}  // namespace

int pcm::cli::Pcm2wavMain(int argc, char** argv) {
  int status;
  bool outputClosed = false;
  try {
    outputClosed = pcm::cli::FillClosedStandardStreams();
    std::variant<Options, int> parsed = ParseCommandLine(argc, argv);
    status = std::holds_alternative<int>(parsed) ? std::get<int>(parsed)
                                                 : Run(std::get<Options>(parsed), outputClosed);
  } catch (const std::bad_alloc&) {
    WriteLine(stderr, "pcm2wav: out of memory.");
    status = kExitFailed;
  } catch (const std::exception& e) {
    // A folder that fails while it is listed, or anything else: said, never an abort.
    WriteLine(stderr, "pcm2wav: " + EscapeControlCharacters(e.what()) + ".");
    status = kExitFailed;
  } catch (...) {
    WriteLine(stderr, "pcm2wav: unknown error.");
    status = kExitFailed;
  }
  return FinishStandardOutput(status, outputClosed);
}
