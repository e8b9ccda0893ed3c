#include "conversion.h"

#include <limits>
#include <optional>

#include "pcm_decode.h"
#include "platform/busy_cursor.h"
#include "platform/byte_sink.h"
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
  const std::string name = ExtractFileName(inputPath, style);
  return name.substr(0, StartOfLastChars(name, 3)) + (kind == okRaw ? "raw" : "wav");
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

// One pass over the input into whatever makeOutput gives, once the input is open and sized,
// the header filled and the output path checked.
template <typename MakeOutput, typename Finish>
void Convert(const TConversionRequest& request, const std::string& outputPath,
             ConversionBuffers* buffers, MakeOutput&& makeOutput, Finish&& finish) {
  // Silence would read as success, so a missing input is an error.
  RequireExistingFile(request.InputPath);

  BusyCursorScope busy;
  InputFile input(request.InputPath, InputFile::Sharing::Exclusive);
  // The size of the very handle that is copied, so the header and the data agree whatever
  // happens to the file meanwhile.
  const std::int64_t inputSize = input.Size();
  if (request.Kind == okWav) {
    if (inputSize / 2 > MaxWavDataSize) {
      throw EInOutError(FileErrorCode::FileTooLarge, request.InputPath);
    }
    FillWavHeader(inputSize, ParseFrequency(request.FrequencyText));
  }
  // Replacing the output must never replace the input, whatever links lead to it.
  if (!outputPath.empty() && input.IsSameFileAs(outputPath)) {
    throw EInOutError(FileErrorCode::SharingViolation, outputPath);
  }

  std::optional<ConversionBuffers> own;
  if (!buffers) buffers = &own.emplace();
  OutputFile& output = makeOutput();
  ByteSink sink(output, buffers->Output);
  if (request.Kind == okWav) {
    sink.Append(WavHeaderTemplate.Bytes.data(), WavHeaderTemplate.Bytes.size());
  }
  CopySamples(input, sink, inputSize, &buffers->Input);
  input.Close();
  sink.Flush();
  finish();
}

}  // namespace

void RunConversion(const TConversionRequest& request, ExistingOutput existing,
                   ConversionBuffers* buffers) {
  const std::string outputPath =
      request.OutputFolder + MakeOutputName(request.InputPath, request.Kind);
  std::optional<ReplacingOutputFile> output;
  Convert(
      request, outputPath, buffers,
      [&]() -> OutputFile& { return output.emplace(outputPath, existing); },
      [&] { output->Commit(); });
}

void RunConversionTo(const TConversionRequest& request, OutputFile& out,
                     ConversionBuffers* buffers) {
  Convert(
      request, {}, buffers, [&]() -> OutputFile& { return out; }, [] {});
}

}  // namespace pcm
