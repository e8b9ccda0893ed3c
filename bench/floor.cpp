// floor [--threads] IN OUT KHZ: the least a program can do for the converter's job, as the
// yardstick of the benchmark. Reads IN in large aligned blocks, keeps and decodes every second
// byte, and writes a WAV file to OUT in whole aligned blocks, the header in the first; on one
// thread, or with --threads on a reader and a writer. No checks beyond what a crash would
// need: it is the floor, not a tool.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kIn = 256 * 1024;  // one read: two output blocks
constexpr size_t kOut = kIn / 2;

void Die(const char* what) {
  std::perror(what);
  std::exit(1);
}

uint8_t* Aligned(size_t size) {
  void* p = nullptr;
  if (posix_memalign(&p, 4096, size) != 0) Die("posix_memalign");
  return static_cast<uint8_t*>(p);
}

size_t ReadFull(int fd, uint8_t* buf, size_t want) {
  size_t done = 0;
  while (done < want) {
    const ssize_t n = read(fd, buf + done, want - done);
    if (n < 0) Die("read");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void WriteFull(int fd, const uint8_t* buf, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, buf, count);
    if (n < 0) Die("write");
    buf += n;
    count -= static_cast<size_t>(n);
  }
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

size_t Header(uint8_t* out, uint64_t inputSize, uint32_t rate) {
  const uint32_t data = static_cast<uint32_t>(inputSize / 2);
  std::memcpy(out, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
  Put32(out + 4, data + 36);
  Put32(out + 24, rate);
  Put32(out + 28, rate);
  std::memcpy(out + 32, "\x01\0\x08\0data", 8);
  Put32(out + 40, data);
  return 44;
}

// The output block being filled; written whenever it is full.
struct Writer {
  int fd;
  uint8_t* block = Aligned(kOut);
  size_t used = 0;

  void Decode(const uint8_t* in, size_t count) {
    for (size_t i = 1; i < count;) {
      const size_t room = kOut - used;
      const size_t take = (count - i + 1) / 2 < room ? (count - i + 1) / 2 : room;
      uint8_t* out = block + used;
      for (size_t k = 0; k < take; ++k) {
        const uint8_t s = in[i + 2 * k];
        out[k] = s >= 128 ? s : static_cast<uint8_t>(128 - s);
      }
      used += take;
      i += 2 * take;
      if (used == kOut) {
        WriteFull(fd, block, kOut);
        used = 0;
      }
    }
  }
  void Finish() { WriteFull(fd, block, used); }
};

void OneThread(int in, Writer& w, uint64_t size) {
  uint8_t* buf = Aligned(kIn);
  for (uint64_t left = size; left > 0;) {
    const size_t want = left < kIn ? static_cast<size_t>(left) : kIn;
    const size_t n = ReadFull(in, buf, want);
    if (n != want) Die("short read");
    w.Decode(buf, n);
    left -= n;
  }
}

// Two buffers: the reader fills one while the writer decodes and writes the other.
void TwoThreads(int in, Writer& w, uint64_t size) {
  uint8_t* buf[2] = {Aligned(kIn), Aligned(kIn)};
  size_t len[2] = {0, 0};
  bool full[2] = {false, false};
  std::mutex m;
  std::condition_variable cv;
  std::thread reader([&] {
    int k = 0;
    for (uint64_t left = size; left > 0; k ^= 1) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return !full[k]; });
      }
      const size_t want = left < kIn ? static_cast<size_t>(left) : kIn;
      if (ReadFull(in, buf[k], want) != want) Die("short read");
      left -= want;
      {
        std::lock_guard<std::mutex> lock(m);
        len[k] = want;
        full[k] = true;
      }
      cv.notify_all();
    }
  });
  int k = 0;
  for (uint64_t left = size; left > 0; k ^= 1) {
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return full[k]; });
    }
    w.Decode(buf[k], len[k]);
    left -= len[k];
    {
      std::lock_guard<std::mutex> lock(m);
      full[k] = false;
    }
    cv.notify_all();
  }
  reader.join();
}

}  // namespace

int main(int argc, char** argv) {
  const bool threads = argc > 1 && std::strcmp(argv[1], "--threads") == 0;
  if (argc != (threads ? 5 : 4)) {
    std::fprintf(stderr, "usage: floor [--threads] IN OUT KHZ\n");
    return 2;
  }
  char** arg = argv + (threads ? 2 : 1);
  const int in = open(arg[0], O_RDONLY);
  if (in < 0) Die(arg[0]);
  struct stat st;
  if (fstat(in, &st) != 0) Die("fstat");
  const int out = open(arg[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) Die(arg[1]);
  Writer w{out};
  w.used = Header(w.block, static_cast<uint64_t>(st.st_size),
                  static_cast<uint32_t>(std::atoi(arg[2]) * 1000));
  const uint64_t size = static_cast<uint64_t>(st.st_size) & ~uint64_t{1};
  (threads ? TwoThreads : OneThread)(in, w, size);
  w.Finish();
  if (close(out) != 0) Die("close");
  return 0;
}
