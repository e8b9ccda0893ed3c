// What the WebAssembly module gives the page and its workers, under the names they call: the
// program's rules that the page shows or applies, pure and safe on the page's own thread, and the
// work in the conversion worker, over the file host of platform/file_web.cpp: the main window's
// flow (ui::MainFlow) step by step, and pbConvertClick's one conversion. No C++ exception crosses
// into JavaScript: every failure comes back as the message the desktop editions report.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_text.h"
#include "platform/in_out_error.h"
#include "ui/batch_summary.h"
#include "ui/fields.h"
#include "ui/main_flow.h"
#include "ui/window_texts.h"
#include "web/download_zip.h"
#include "web/page_names.h"
#include "web/protocol_names.h"
#include "web/start_texts.h"

namespace pcm::web {

namespace {

using emscripten::val;

// The message of the exception being handled, as the desktop's error report takes it.
std::string CurrentMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return ui::kUnknownError;
  }
}

// A folder as BatchOptions and TConversionRequest take it: ending in a separator, or empty for
// the current folder (/, the downloads).
std::string AsFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

val SummaryToJs(const ui::BatchSummary& s) {
  val summary = val::object();
  summary.set("text", s.text);
  summary.set("failed", s.failed);
  summary.set("details", s.details);
  summary.set("converted", s.totals.converted);
  summary.set("skipped", s.totals.skipped);
  summary.set("failedCount", s.totals.failed);
  summary.set("notConverted", s.totals.notConverted);
  return summary;
}

// The step as the page reads it; error is empty unless the step failed, when kind is 'nothing'.
val StepToJs(const ui::FlowStep& step, const std::string& error) {
  val progress = val::object();
  progress.set("done", static_cast<double>(step.progress.done));
  progress.set("total", static_cast<double>(step.progress.total));
  // Shown as the user gave it: the progress dialog only shows it.
  progress.set("input", ShownPath(step.progress.input));
  progress.set("last", step.progress.last);
  progress.set("countText", step.progress.total == 0
                                ? std::string()
                                : batch::ProgressText(step.progress.done, step.progress.total));

  val js = val::object();
  js.set("kind", std::string(FlowStepName(step.kind)));
  // The engine's path: what the page gives convertFields as the input.
  js.set("input", step.input);
  js.set("progress", progress);
  js.set("summary", SummaryToJs(step.summary));
  js.set("error", error);
  return js;
}

// The one table's message for a file error code; a failure that carries none is unknown.
std::string MessageOf(int code) {
  return code > 0 ? InOutErrorMessage(code) : ui::kUnknownError;
}

}  // namespace

// ui::MainFlow for the page, with the real clock; the failure lines name the inputs as the
// page shows them.
class WebFlow {
 public:
  WebFlow() : flow_(ui::ProgressThrottle::Clock::now, ShownPath) {}

  // paths: a JavaScript array of engine paths (/in/<k>/...).
  val Open(const val& paths, bool outputFolderChosen) {
    return Answer([&] {
      return flow_.Open(emscripten::vecFromJSArray<std::string>(paths), outputFolderChosen);
    });
  }
  // outputFolder: /out/ for the chosen folder, / (or empty) for the downloads.
  val Start(bool raw, const std::string& frequencyText, const std::string& outputFolder) {
    return Answer([&] {
      ui::Fields fields;
      fields.rawChecked = raw;
      fields.frequency = frequencyText;
      return flow_.Start(ui::BatchOptionsFromFields(fields, AsFolder(outputFolder)));
    });
  }
  val Next() {
    return Answer([&] { return flow_.Next(); });
  }
  // Converts the input shown; next() then says what next. Answers a step of kind 'continue', or
  // the error of one that failed.
  val ConvertShown() {
    return Answer([&] {
      flow_.ConvertShown();
      return ui::FlowStep{ui::FlowStep::kContinue, {}, {}, {}};
    });
  }
  // The summary last shown, once the run's downloads could not be offered (code: why).
  val NotDownloaded(int code) const {
    return SummaryToJs(
        ui::NotDownloaded(lastSummary_.value_or(ui::BatchSummary{}), MessageOf(code)));
  }
  // The engine path of the input after the one shown, or empty.
  std::string UpcomingInput() const { return flow_.UpcomingInput(); }
  void RequestStop() { flow_.RequestStop(); }
  bool Busy() const { return flow_.Busy(); }

 private:
  // The step, or on an error the flow at rest again (as the desktop's DriveFlow leaves it) and
  // the message for the error report.
  template <typename Step>
  val Answer(Step&& step) {
    std::string error;
    lastSummary_.reset();
    try {
      const ui::FlowStep answer = std::forward<Step>(step)();
      if (answer.kind == ui::FlowStep::kShowSummary) lastSummary_ = answer.summary;
      return StepToJs(answer, {});
    } catch (...) {
      error = CurrentMessage();
    }
    flow_.Reset();
    return StepToJs({}, error);
  }

  ui::MainFlow flow_;
  std::optional<ui::BatchSummary> lastSummary_;
};

namespace {

// pbConvertClick's work: empty, or the message of its failure.
std::string ConvertFieldsJs(const std::string& input, const std::string& output, bool raw,
                            const std::string& frequency) {
  try {
    ui::Fields fields;
    fields.input = input;
    fields.output = AsFolder(output);
    fields.rawChecked = raw;
    fields.frequency = frequency;
    ui::ConvertFields(fields);
    return {};
  } catch (...) {
    return CurrentMessage();
  }
}

std::string PcmFilterName() {
  return ui::kPcmFilterName;
}
std::string PcmPickerExtensionJs() {
  return PcmPickerExtension();
}
std::string UnknownError() {
  return ui::kUnknownError;
}
std::string ZipDownloadNameJs() {
  return ZipDownloadName();
}
// What stops the engine from starting (web/start_texts.h). The page has them from its build as
// well, for where it cannot ask; the tests compare those with these.
std::string OpenedFromDiskError() {
  return kOpenedFromDiskError;
}
std::string PageNotLoadedError() {
  return kPageNotLoadedError;
}
// Why the output "..." is disabled (web/start_texts.h): on an address that is not secure;
// else without a folder picker, or with one but no shared memory.
std::string NoFolderOutputNote(bool secure, bool picker) {
  if (!secure) return kFolderOutputNeedsSecureAddressNote;
  return picker ? kFolderOutputNeedsHeadersNote : kNoFolderOutputNote;
}

// The key rule for a character's code point (8 for backspace).
bool FrequencyKeyPassesJs(double codePoint) {
  return codePoint >= 0 && codePoint <= 0x10FFFF &&
         ui::FrequencyKeyPasses(static_cast<char32_t>(codePoint));
}

std::string ErrorReportTextJs(const std::string& message) {
  return ui::ErrorReportText(message);
}

// The error report of a conversion whose download could not be offered (code: why).
std::string NotDownloadedMessageJs(int converted, int code) {
  return ui::NotDownloadedMessage(converted, MessageOf(code));
}

std::string DownloadKeyJs(const std::string& outputName) {
  return DownloadKey(outputName);
}

// The local time of a JavaScript time (milliseconds since 1970), in the zip's fields.
ZipTime ZipTimeOf(double milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(std::floor(milliseconds / 1000));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

val BytesToJs(const Bytes& bytes) {
  // A Uint8Array of its own: a view of the module's memory would change under the page.
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// The bytes around the run's downloads in their zip. entries: a JavaScript array of {name (the
// output's), size, crc, modified (milliseconds since 1970)}; answers {headers: [Uint8Array, one
// before each entry's bytes], trailer: Uint8Array}.
val ZipPartsJs(const val& entries) {
  std::vector<ZipEntry> zipEntries;
  const auto count = entries["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) {
    const val e = entries[i];
    zipEntries.push_back({ZipEntryName(e["name"].as<std::string>()),
                          static_cast<std::uint64_t>(e["size"].as<double>()),
                          static_cast<std::uint32_t>(e["crc"].as<double>()),
                          ZipTimeOf(e["modified"].as<double>())});
  }
  const StoredZip zip = StoredZipOf(zipEntries);
  val headers = val::array();
  for (const Bytes& header : zip.headers) headers.call<void>("push", BytesToJs(header));
  val parts = val::object();
  parts.set("headers", headers);
  parts.set("trailer", BytesToJs(zip.trailer));
  return parts;
}

}  // namespace

}  // namespace pcm::web

EMSCRIPTEN_BINDINGS(pcm_web) {
  using namespace pcm::web;
  namespace em = emscripten;
  // The rules.
  em::function("pcmFilterName", &PcmFilterName);
  em::function("pcmPickerExtension", &PcmPickerExtensionJs);
  em::function("unknownError", &UnknownError);
  em::function("frequencyKeyPasses", &FrequencyKeyPassesJs);
  em::function("errorReportText", &ErrorReportTextJs);
  em::function("zipDownloadName", &ZipDownloadNameJs);
  em::function("pathShown", &ShownPath);
  em::function("itemPath", &ItemPath);
  em::function("unnamedFolderPath", &UnnamedFolderPath);
  em::function("openedFromDiskError", &OpenedFromDiskError);
  em::function("pageNotLoadedError", &PageNotLoadedError);
  em::function("noFolderOutputNote", &NoFolderOutputNote);
  em::function("notDownloadedMessage", &NotDownloadedMessageJs);
  em::function("downloadKey", &DownloadKeyJs);
  em::function("zipParts", &ZipPartsJs);
  // The work.
  em::function("convertFields", &ConvertFieldsJs);
  em::class_<WebFlow>("WebFlow")
      .constructor<>()
      .function("open", &WebFlow::Open)
      .function("start", &WebFlow::Start)
      .function("next", &WebFlow::Next)
      .function("convertShown", &WebFlow::ConvertShown)
      .function("upcomingInput", &WebFlow::UpcomingInput)
      .function("notDownloaded", &WebFlow::NotDownloaded)
      .function("requestStop", &WebFlow::RequestStop)
      .function("busy", &WebFlow::Busy);
}
