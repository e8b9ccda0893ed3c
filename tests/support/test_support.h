#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/in_out_error.h"

namespace pcm::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh, empty folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  explicit TempDir(const fs::path& parent = fs::temp_directory_path()) {
    std::random_device rd;
    path_ = parent / ("pcm-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  // The form the window passes as an output folder: ending in the separator.
  std::string Folder() const { return (path_ / "").string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every entry of a folder by name, sorted: shows what a conversion left behind.
inline std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes of a game file: sign-magnitude samples behind fillers that are deliberately not zero.
inline Bytes MakePcm(std::size_t size, unsigned seed = 1) {
  std::mt19937 gen(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  return bytes;
}

// What the output samples must be, worked out from the format rather than the decoder: the
// sample at each odd offset as a signed value, moved up by 128.
inline Bytes ExpectedSamples(const Bytes& pcm) {
  Bytes out;
  for (std::size_t i = 1; i < pcm.size(); i += 2) {
    const int magnitude = pcm[i] & 0x7F;
    const int value = (pcm[i] & 0x80) ? magnitude : -magnitude;
    out.push_back(static_cast<std::uint8_t>(128 + value));
  }
  return out;
}

// The bytes a child process has written so far, from the kernel's own count (Linux).
inline std::int64_t BytesWrittenBy(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
}

// Runs f and checks that it raises EInOutError with this code and message.
inline void ExpectInOutError(const std::function<void()>& f, int code, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no EInOutError raised; expected code " << code;
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), code);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace pcm::test
