#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "pcm2wav.h"
#include "platform/wide.h"

// Taken in UTF-16 (linked with -municode): the narrow arguments of main would be in the ANSI
// code page, which cannot hold every name a Windows folder can.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(pcm::Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return pcm::cli::Pcm2wavMain(argc, pointers.data());
}
