#include "wav_header.h"

namespace pcm {

namespace {

constexpr void Put32(TWavHeader& h, int offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) h.Bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr TWavHeader MakeTemplate() {
  TWavHeader h{};
  constexpr char kFixed[] = "RIFF____WAVEfmt ";
  for (int i = 0; i < 16; ++i) h.Bytes[i] = static_cast<std::uint8_t>(kFixed[i]);
  Put32(h, 4, 0xFFFFFFFF);
  Put32(h, 16, 16);          // format chunk size
  Put32(h, 20, 0x00010001);  // format tag 1 (PCM), 1 channel
  Put32(h, 24, 0xFFFFFFFF);
  Put32(h, 28, 0xFFFFFFFF);
  Put32(h, 32, 0x00080001);  // block alignment 1, 8 bits per sample
  h.Bytes[36] = 'd';
  h.Bytes[37] = 'a';
  h.Bytes[38] = 't';
  h.Bytes[39] = 'a';
  Put32(h, 40, 0xFFFFFFFF);
  return h;
}

}  // namespace

// Constant-initialised, so it is ready before any other code of the program runs.
constinit TWavHeader WavHeaderTemplate = MakeTemplate();

void FillWavHeader(std::int64_t inputSize, std::int32_t sampleRate, TWavHeader& header) {
  const auto dataSize = static_cast<std::uint32_t>(inputSize / 2);
  Put32(header, 4, dataSize + 36);
  Put32(header, 24, static_cast<std::uint32_t>(sampleRate));
  Put32(header, 28, static_cast<std::uint32_t>(sampleRate));
  Put32(header, 40, dataSize);
}

}  // namespace pcm
