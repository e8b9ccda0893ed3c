#include "conversion.h"

#include <limits>
#include <memory>
#include <optional>

#include "image/image_input.h"
#include "pcm_decode.h"
#include "platform/busy_cursor.h"
#include "platform/byte_sink.h"
#include "platform/case_fold.h"
#include "platform/file.h"
#include "platform/in_out_error.h"
#include "platform/int_parse.h"
#include "platform/utf8.h"
#include "wav_header.h"

namespace pcm {

namespace {

// Start of the last `count` characters of a name: characters of UTF-8 where the name is valid
// UTF-8, so a multi-byte character is never cut; bytes otherwise, since such a name has no
// characters to count.
std::size_t StartOfLastChars(std::string_view name, int count) {
  if (!IsValidUtf8(name)) {
    return name.size() > static_cast<std::size_t>(count) ? name.size() - count : 0;
  }
  std::size_t i = name.size();
  for (; i > 0 && count > 0; --count) {
    do --i;
    while (i > 0 && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80);
  }
  return count > 0 ? 0 : i;
}

}  // namespace

std::string MakeOutputName(std::string_view inputPath, TOutputKind kind, PathStyle style) {
  const std::string opened = OpenedFileName(inputPath, style);
  const std::string_view name = WithoutVersion(opened);
  return std::string(name.substr(0, StartOfLastChars(name, 3))) + (kind == okRaw ? "raw" : "wav");
}

std::int32_t ParseFrequency(std::string_view text) {
  const std::int64_t khz = TryStrToInt(text).value_or(FallbackFrequencyKHz);
  const std::int64_t hz = khz * 1000;
  if (hz < std::numeric_limits<std::int32_t>::min() ||
      hz > std::numeric_limits<std::int32_t>::max()) {
    return FallbackFrequencyKHz * 1000;
  }
  return static_cast<std::int32_t>(hz);
}

namespace {

// Whether output names input's own entry by another spelling of its case, in a folder that folds
// case: FAT and exFAT through FUSE give each spelling an identity of its own, so the identity
// check misses it. Asked further only where the names differ in case alone (an input named like
// its output, such as a user's 001.WAV), so that other conversions pay two folded names.
bool NamesInputInAnotherCase(const std::string& input, const std::string& output) {
  const std::string in = OpenedFileName(input), out = ExtractFileName(output);
  if (in == out || CaseFolded(in) != CaseFolded(out)) return false;
  const std::string outFolder = ExtractFilePath(output);
  return SameFolderFolded(ExtractFilePath(input), outFolder) && NameIsTaken(output) &&
         FolderFoldsCase(outFolder, false);
}

// All a conversion does before its first byte is written: the input opened and sized, the
// header filled, and the output path checked against the input. Gives the size.
std::int64_t OpenInput(const TConversionRequest& request, const std::string& outputPath,
                       std::unique_ptr<InputSource>& input) {
  // Silence would read as success, so a missing input is an error. Others may read it
  // meanwhile (a player, a virus scanner, a second conversion); on Windows no one may change or
  // delete it during the pass. A path through a CD image reads the file inside it.
  input = image::OpenInputSource(request.InputPath);
  // The size of the very handle that is copied, so the header and the data agree whatever
  // happens to the file meanwhile.
  const std::int64_t inputSize = input->Size();
  if (request.Kind == okWav) {
    if (inputSize / 2 > kMaxWavDataSize) {
      throw EInOutError(file_error_code::kFileTooLarge, request.InputPath);
    }
    FillWavHeader(inputSize, ParseFrequency(request.FrequencyText));
  }
  // Replacing the output must never replace the input, whatever links lead to it.
  if (!outputPath.empty() &&
      (input->IsSameFileAs(outputPath) || NamesInputInAnotherCase(request.InputPath, outputPath))) {
    throw EInOutError(file_error_code::kSharingViolation, outputPath);
  }
  return inputSize;
}

// One pass over the input into whatever makeOutput gives.
template <typename MakeOutput, typename Finish>
void Convert(const TConversionRequest& request, const std::string& outputPath,
             ConversionBuffers* buffers, MakeOutput&& makeOutput, Finish&& finish) {
  BusyCursorScope busy;
  std::unique_ptr<InputSource> input;
  const std::int64_t inputSize = OpenInput(request, outputPath, input);

  std::optional<ConversionBuffers> own;
  if (!buffers) buffers = &own.emplace();
  OutputFile& output = makeOutput(*input);
  ByteSink sink(output, buffers->output);
  if (request.Kind == okWav) {
    sink.Append(WavHeaderTemplate.Bytes.data(), WavHeaderTemplate.Bytes.size());
  }
  CopySamples(*input, sink, inputSize, buffers->input);
  input->Close();
  sink.Flush();
  finish();
}

std::string OutputPathOf(const TConversionRequest& request) {
  return request.OutputFolder + MakeOutputName(request.InputPath, request.Kind);
}

}  // namespace

void RunConversion(const TConversionRequest& request, ExistingOutput existing,
                   ConversionBuffers* buffers, const HeldFolder* folder) {
  std::optional<HeldFolder> own;
  if (!folder) folder = &own.emplace(request.OutputFolder);
  const std::string outputPath = OutputPathOf(request);
  std::optional<ReplacingOutputFile> output;
  Convert(
      request, outputPath, buffers,
      [&](const InputSource&) -> OutputFile& {
        folder->RequireInPlace();
        return output.emplace(outputPath, existing);
      },
      [&] {
        folder->RequireInPlace();
        output->Commit();
      });
}

void RunConversionTo(const TConversionRequest& request, OutputFile& out,
                     ConversionBuffers* buffers) {
  Convert(
      request, {}, buffers,
      [&](const InputSource& input) -> OutputFile& {
        // Appending a file to itself would grow it as it is read.
        if (const auto id = out.Identity(); id && id == input.Identity()) {
          throw EInOutError(file_error_code::kSharingViolation, request.InputPath);
        }
        return out;
      },
      [] {});
}

void CheckConversion(const TConversionRequest& request, ExistingOutput existing) {
  const std::string outputPath = OutputPathOf(request);
  std::unique_ptr<InputSource> input;
  OpenInput(request, outputPath, input);
  CheckOutputCanBeMade(outputPath, existing);
}

void CheckInputOf(const TConversionRequest& request) {
  std::unique_ptr<InputSource> input;
  OpenInput(request, {}, input);
}

}  // namespace pcm
