/*
 * Splits argv at the first "--" after the program name, giving Qt what precedes it and keeping
 * what follows for Files.
 */
#include "command_line.h"

#include <cstring>

CommandLine::CommandLine(int argc, char** argv) {
  int i = 0;
  for (; i < argc && (i == 0 || std::strcmp(argv[i], "--") != 0); ++i) qtArgv_.push_back(argv[i]);
  qtArgc_ = static_cast<int>(qtArgv_.size());
  qtArgv_.push_back(nullptr);
  // Skips the "--" itself; with no "--", i is already argc and nothing is kept.
  for (++i; i < argc; ++i) afterDashes_.emplace_back(argv[i]);
}

std::vector<std::string> CommandLine::Files() const {
  std::vector<std::string> files;
  for (int i = 1; i < qtArgc_; ++i) files.emplace_back(qtArgv_[i]);
  files.insert(files.end(), afterDashes_.begin(), afterDashes_.end());
  return files;
}
