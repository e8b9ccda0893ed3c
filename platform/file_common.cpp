#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "file.h"
#include "paths.h"

namespace pcm {

namespace {
std::atomic<bool> unnamedTemporaryOutputs{true};
}

std::string TempPathFor(const std::string& path, unsigned attempt) {
  static const std::uint32_t seed = [] {
    std::random_device device;
    return device() ^
           static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  char name[32];
  std::snprintf(name, sizeof name, ".pcmconv-%08x.tmp",
                static_cast<unsigned>(seed + attempt * 2654435761u));
  return ExtractFilePath(path) + name;
}

void SetUnnamedTemporaryOutputs(bool allowed) {
  unnamedTemporaryOutputs = allowed;
}

bool UnnamedTemporaryOutputs() {
  return unnamedTemporaryOutputs;
}

}  // namespace pcm
