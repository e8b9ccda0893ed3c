// read_floor FILE...: reads each file to its end in the converter's block size and keeps
// nothing, the least any reader of the same bytes does, as a yardstick for the converter's
// inputs: a folder's files, or the one image that holds them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kBlock = 256 * 1024;  // the converter's own read

void Die(const char* what) {
  std::perror(what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_floor FILE...\n");
    return 2;
  }
  void* block = nullptr;
  if (posix_memalign(&block, 4096, kBlock) != 0) Die("posix_memalign");
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0) Die(argv[i]);
    for (;;) {
      const ssize_t n = read(fd, block, kBlock);
      if (n < 0) Die("read");
      if (n == 0) break;
    }
    close(fd);
  }
  return 0;
}
