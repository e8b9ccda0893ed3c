// raw_image ISO BIN: writes the .iso's 2048-byte sectors as a raw MODE1/2352 track, each
// with its sync, its header (the address from frame 150 on, as a disc's first track has it)
// and its error codes left zero, which a reader of the data does not look at.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kData = 2048;
constexpr size_t kRaw = 2352;
constexpr size_t kSectorsPerBlock = 256;  // reads and writes of about half a MiB

uint8_t Bcd(unsigned v) {
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: raw_image ISO BIN\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return std::perror(argv[1]), 1;
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return std::perror(argv[2]), 1;
  std::vector<uint8_t> data(kSectorsPerBlock * kData), raw(kSectorsPerBlock * kRaw);
  unsigned frame = 150;
  for (;;) {
    const size_t n = std::fread(data.data(), 1, data.size(), in);
    if (n % kData != 0) {
      std::fprintf(stderr, "raw_image: %s is not whole 2048-byte sectors\n", argv[1]);
      return 1;
    }
    const size_t sectors = n / kData;
    std::memset(raw.data(), 0, raw.size());
    for (size_t s = 0; s < sectors; ++s, ++frame) {
      uint8_t* r = raw.data() + s * kRaw;
      std::memset(r + 1, 0xFF, 10);
      r[12] = Bcd(frame / (75 * 60));
      r[13] = Bcd(frame / 75 % 60);
      r[14] = Bcd(frame % 75);
      r[15] = 1;  // mode 1
      std::memcpy(r + 16, data.data() + s * kData, kData);
    }
    if (std::fwrite(raw.data(), kRaw, sectors, out) != sectors) return std::perror(argv[2]), 1;
    if (n < data.size()) break;
  }
  if (std::ferror(in) || std::fclose(out) != 0) return std::perror("raw_image"), 1;
  return 0;
}
