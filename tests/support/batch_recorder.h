#pragma once

#include <string>
#include <vector>

#include "batch/batch.h"
#include "convert/conversion.h"
#include "test_support.h"

namespace pcm::test {

// What a batch told its user, in order: each failure, and in a dry run each output.
class Recorder : public batch::BatchReport {
 public:
  void Starting(std::size_t, std::size_t, const std::string&) override {}
  void Failed(const std::string& path, const std::string& message) override {
    lines.push_back(path + ": " + message);
  }
  void WouldWrite(const std::string&, const std::string& output) override {
    lines.push_back("would write " + output);
  }
  std::vector<std::string> lines;
};

// The output the engine makes of input on its own, for comparison.
inline Bytes OutputOf(const std::string& input) {
  const TempDir dir;
  RunConversion({input, dir.Folder(), okWav, "16"});
  return ReadBytes(dir / MakeOutputName(input, okWav));
}

}  // namespace pcm::test
