#include "pcm_decode.h"

#include <memory>

#include "platform/byte_sink.h"
#include "platform/file.h"

namespace pcm {

std::size_t DecodeSamples(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  const std::size_t samples = count / 2;
  // Branch-free and independent per byte, so the compiler vectorises it.
  for (std::size_t i = 0; i < samples; ++i) out[i] = DecodeSample(in[2 * i + 1]);
  return samples;
}

void CopySamples(InputFile& source, ByteSink& sink) {
  constexpr std::size_t kReadSize = PcmBlockSize * PcmBlocksPerRead;
  const auto in = std::make_unique<std::uint8_t[]>(kReadSize);
  const auto out = std::make_unique<std::uint8_t[]>(kReadSize / 2);
  for (;;) {
    const std::size_t n = source.Read(in.get(), kReadSize);
    sink.Append(out.get(), DecodeSamples(in.get(), n, out.get()));
    if (n != kReadSize) break;  // Read returns short only at the end of the file
  }
}

}  // namespace pcm
