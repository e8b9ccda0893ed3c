// hold_output OUTPUT READY: starts replacing OUTPUT, writes some of it, creates READY and
// waits to be killed, so that a test can see what a killed conversion leaves behind.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <fstream>

#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  pcm::ReplacingOutputFile output(argv[1]);
  const std::uint8_t block[4096] = {};
  output.Write(block, sizeof block);
  std::ofstream(argv[2]) << "ready";
  ::Sleep(INFINITE);
}
