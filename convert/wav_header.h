#pragma once

#include <array>
#include <cstdint>

namespace pcm {

// The 44-byte RIFF/WAVE header of 8-bit mono PCM, little-endian, in file order.
struct TWavHeader {
  std::array<std::uint8_t, 44> Bytes;
};

// The one header of the run: fixed fields set, the four variable ones FF FF FF FF until the
// first WAV conversion fills them.
extern TWavHeader WavHeaderTemplate;

// The largest data size whose RIFF size (data + 36) still fits the 32-bit field.
inline constexpr std::int64_t kMaxWavDataSize = 0xFFFFFFFFll - 36;

// Sets the sizes from the input's byte count (data = inputSize / 2, which the caller has kept
// within kMaxWavDataSize) and both rate fields from sampleRate, stored as given.
void FillWavHeader(std::int64_t inputSize, std::int32_t sampleRate,
                   TWavHeader& header = WavHeaderTemplate);

}  // namespace pcm
