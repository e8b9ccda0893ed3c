#include "pcm_decode.h"

#include <algorithm>
#include <memory>

#include "platform/byte_sink.h"
#include "platform/file.h"
#include "platform/in_out_error.h"

namespace pcm {

std::size_t DecodeSamples(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  const std::size_t samples = count / 2;
  // Branch-free and independent per byte, so the compiler vectorises it.
  for (std::size_t i = 0; i < samples; ++i) out[i] = DecodeSample(in[2 * i + 1]);
  return samples;
}

void CopySamples(InputFile& source, ByteSink& sink, std::int64_t byteCount) {
  constexpr std::size_t kReadSize = PcmBlockSize * PcmBlocksPerRead;
  const auto in = std::make_unique<std::uint8_t[]>(kReadSize);
  const auto out = std::make_unique<std::uint8_t[]>(kReadSize / 2);
  for (std::int64_t left = byteCount; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, kReadSize));
    const std::size_t n = source.Read(in.get(), want);
    // Read returns short only at the end of the file: the file shrank after its size was taken.
    if (n != want) throw EInOutError(FileErrorCode::ReadBeyondEndOfFile, source.Path());
    sink.Append(out.get(), DecodeSamples(in.get(), n, out.get()));
    left -= static_cast<std::int64_t>(n);
  }
}

}  // namespace pcm
