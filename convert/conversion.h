#pragma once

// Naming: see Conventions in the README. TConversionRequest, TOutputKind, okRaw/okWav and the
// engine's functions keep the program's own names and fields; the rest follows the one style
// that scripts/check-names.sh checks.

#include <cstdint>
#include <string>
#include <string_view>

#include "pcm_decode.h"
#include "platform/byte_sink.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace pcm {

enum TOutputKind {
  okRaw,  // headerless 8-bit samples
  okWav,  // the samples behind a 44-byte WAV header
};

// The four inputs of one conversion, as the user gave them.
struct TConversionRequest {
  std::string InputPath;
  std::string OutputFolder;  // ends in a separator, or empty for the current folder
  TOutputKind Kind = okWav;
  std::string FrequencyText;  // kilohertz; read for okWav only
};

// The rate in kilohertz of a frequency text that does not parse.
inline constexpr int FallbackFrequencyKHz = 18;

// The input's file name with its last three characters replaced by "raw" or "wav"; a name of
// fewer than three characters loses all of them. The name is the one the system opens
// (OpenedFileName) without a CD's version suffix (WithoutVersion): "001.PCM;1" gives "001.wav",
// and on Windows "a.pcm." gives "a.wav".
std::string MakeOutputName(std::string_view inputPath, TOutputKind kind,
                           PathStyle style = kNativePathStyle);

// The sample rate in hertz: the text as a whole number of kilohertz, times 1000; text that
// does not parse, or whose rate leaves the 32-bit range, counts as FallbackFrequencyKHz.
std::int32_t ParseFrequency(std::string_view text);

// The memory a conversion works in: made once and lent to every conversion of a batch, since
// fresh pages for each file cost more than small files take to convert.
struct ConversionBuffers {
  AlignedBlock input{kPcmReadSize};
  AlignedBlock output{ByteSink::kBufferSize};
};

// Writes the output file of one request into OutputFolder; raises EInOutError on any failure,
// leaving every existing file as it was. With kKeep, an existing output is never replaced: that
// raises kFileExists (80). The folder is held for the conversion, or by the caller for a run
// (folder): where its path no longer leads to it before the output is made, or before it is put
// in place, that raises kPathNotFound (3) and nothing lands elsewhere.
// Works in buffers when they are lent, else in its own.
void RunConversion(const TConversionRequest& request,
                   ExistingOutput existing = ExistingOutput::kReplace,
                   ConversionBuffers* buffers = nullptr, const HeldFolder* folder = nullptr);

// Writes the output of one request to out instead (OutputFolder is not read): the same bytes
// as the file RunConversion makes. A failure midway leaves what out has taken.
void RunConversionTo(const TConversionRequest& request, OutputFile& out,
                     ConversionBuffers* buffers = nullptr);

// Every check RunConversion makes before it writes, raising what it would raise, but nothing
// is written: the input opened and sized, the output name and its folder tried.
void CheckConversion(const TConversionRequest& request,
                     ExistingOutput existing = ExistingOutput::kReplace);

// The checks of CheckConversion that concern the input alone, for a dry run into a folder that
// its real run makes first: there no output can be tried, and none can be an input.
void CheckInputOf(const TConversionRequest& request);

}  // namespace pcm
