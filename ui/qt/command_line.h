#pragma once

#include <string>
#include <vector>

// The program's arguments, split between Qt and the program: Qt is given those before a "--"
// and takes its own options out of them; what it leaves, and everything after the "--", name
// files and folders, byte for byte as the system gave them.
class CommandLine {
 public:
  CommandLine(int argc, char** argv);

  // For QApplication, which may shorten them; they live as long as this object.
  int& QtArgc() { return qtArgc_; }
  char** QtArgv() { return qtArgv_.data(); }

  // Once Qt has taken its options.
  std::vector<std::string> Files() const;

 private:
  int qtArgc_ = 0;
  std::vector<char*> qtArgv_;
  std::vector<std::string> afterDashes_;
};
