// pcm2wav: converts many of the game's PCM files in one run.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "batch.h"
#include "platform/int_parse.h"
#include "platform/paths.h"

namespace {

// Status 1 when any input failed; 2 for bad usage, which returns before anything is converted.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Error lines always; a progress line only where a person watches a terminal.
class ConsoleReport : public pcm::batch::BatchReport {
 public:
  // Whether progress is shown is fixed here: never when quiet, and only when standard error is a
  // terminal.
  explicit ConsoleReport(bool quiet) : progress_(!quiet && ::isatty(STDERR_FILENO)) {}
  // Takes back a progress line still on screen, so that the summary on standard output starts on a
  // clean line.
  ~ConsoleReport() override { ClearProgress(); }

  void Starting(std::size_t done, std::size_t total, const std::string& input) override {
    if (!progress_) return;
    ClearProgress();
    // done is the index of the input now starting, counted from 0, so the first of 5 shows
    // "[0/5]".
    std::fprintf(stderr, "[%zu/%zu] %s", done, total, input.c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  // Printed even when quiet; the progress line is cleared first so that the error does not run on
  // from it.
  void Failed(const std::string& input, const std::string& message) override {
    ClearProgress();
    std::fprintf(stderr, "pcm2wav: %s: %s.\n", input.c_str(), message.c_str());
  }

 private:
  void ClearProgress() {
    // Only when a line is shown, so a standard error that is not a terminal never gets the escape.
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

  bool progress_;
  bool shown_ = false;
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "pcm2wav: %s\nTry 'pcm2wav --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Converts the PCM sound files of the Pembrix: Quorrin CD into 8-bit mono WAV "
      "files, or headerless RAW files, named after their inputs.",
      "pcm2wav"};
  bool raw = false;
  bool quiet = false;
  std::string rate = "16";
  std::string output;
  std::vector<std::string> args;
  app.add_flag("--raw", raw, "Write headerless RAW files instead of WAV files");
  app.add_option("--rate", rate, "Sample rate of the WAV files in kilohertz, 1 to 99 (default 16)")
      ->type_name("KHZ");
  app.add_option("--output", output, "Folder for the outputs (default: the current folder)")
      ->type_name("DIR");
  app.add_flag("--quiet", quiet, "Print nothing but the error lines");
  app.set_version_flag("--version", "pcm2wav (pcmconvert) " PCM_VERSION);
  app.add_option("FILE_OR_FOLDER", args,
                 "Files to convert, whatever their names, and folders whose *.pcm files "
                 "(any case) are converted in name order")
      ->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A ParseError with exit code 0 stands for --help or --version, which app.exit prints.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    return Usage(e.what());
  }

  const auto khz = pcm::TryStrToInt(rate);
  // Checked here only; the rate is passed on as the text it was given.
  if (!khz || *khz < 1 || *khz > 99) return Usage("--rate: '" + rate + "' is not 1 to 99 kHz");
  std::error_code ec;
  if (!output.empty() && !std::filesystem::is_directory(output, ec)) {
    return Usage("--output: '" + output + "' is not a folder");
  }
  // A separator is added so that outputs are named by plain concatenation: "out" becomes "out/",
  // or "out\" on Windows.
  if (!output.empty() && !pcm::IsPathDelimiter(output.back())) {
    output += pcm::NativePathStyle == pcm::PathStyle::Windows ? '\\' : '/';
  }

  pcm::batch::BatchTotals totals;
  {
    ConsoleReport report(quiet);
    const std::vector<std::string> inputs = pcm::batch::ExpandInputs(args, report, totals);
    pcm::batch::RunBatch(inputs, {raw ? pcm::okRaw : pcm::okWav, rate, output}, report, totals);
  }
  if (!quiet) {
    std::printf("%d converted, %d failed, %ju bytes written\n", totals.Converted, totals.Failed,
                totals.BytesWritten);
  }
  // Any failure, even a folder without .pcm files, gives status 1.
  return totals.Failed > 0 ? kExitFailed : 0;
}
