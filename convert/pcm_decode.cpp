#include "pcm_decode.h"

#include <algorithm>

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

void CopySamples(InputSource& source, ByteSink& sink, std::int64_t byteCount,
                 AlignedBlock& readBlock) {
  std::uint8_t* const in = readBlock.Data();
  for (std::int64_t left = byteCount; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, kPcmReadSize));
    const std::size_t n = source.Read(in, want);
    // Read returns short only at the end of the file: the file shrank after its size was taken.
    if (n != want) throw EInOutError(file_error_code::kReadBeyondEndOfFile, source.Path());
    // Straight into the sink's block: no copy between the decode and the write.
    for (std::size_t done = 0, samples = n / 2; done < samples;) {
      std::size_t room;
      std::uint8_t* const out = sink.Space(room);
      const std::size_t take = std::min(room, samples - done);
      sink.Produced(DecodeSamples(in + 2 * done, 2 * take, out));
      done += take;
    }
    left -= static_cast<std::int64_t>(n);
  }
}

}  // namespace pcm
