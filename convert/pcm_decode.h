#pragma once

#include <cstddef>
#include <cstdint>

namespace pcm {

class InputSource;
class ByteSink;
class AlignedBlock;

// The program's original read size: blocks of this many bytes, an even number, so that each
// held whole filler/sample pairs. Kept as the program's own constant; the engine reads
// kPcmReadSize at a time.
inline constexpr std::size_t PcmBlockSize = 250;
// The read the engine makes, for throughput: even, so the pairs stay aligned as they did in
// blocks of PcmBlockSize, and twice the output sink's block, so reads and writes fall on whole
// blocks.
inline constexpr std::size_t kPcmReadSize = 256 * 1024;

// Sign-magnitude (bit 7 set = positive) to unsigned 8-bit with 128 as zero level.
constexpr std::uint8_t DecodeSample(std::uint8_t s) {
  return s >= 128 ? s : static_cast<std::uint8_t>(128 - s);
}

// Decodes count source bytes that start at an even file offset: one sample from every second
// byte, the fillers between dropped. Writes count / 2 bytes to out and returns that number.
std::size_t DecodeSamples(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

// Appends the decoded samples of exactly byteCount source bytes, from its current position, to
// sink; a source that ends before them raises EInOutError 100, and anything past them is not
// read, so the output always holds what its header says. Reads into readBlock, of kPcmReadSize
// bytes or more.
void CopySamples(InputSource& source, ByteSink& sink, std::int64_t byteCount,
                 AlignedBlock& readBlock);

}  // namespace pcm
