// convert_once INPUT OUTPUT_FOLDER/ [wav|raw] [KHZ]: one conversion, for timing from outside.
#include <cstdio>
#include <string>

#include "convert/conversion.h"
#include "platform/in_out_error.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_once INPUT OUTPUT_FOLDER/ [wav|raw] [KHZ]\n");
    return 2;
  }
  // Any third argument other than "raw" gives WAV, and the frequency text is "16" when no fourth
  // is given.
  const pcm::TOutputKind kind = argc > 3 && std::string(argv[3]) == "raw" ? pcm::okRaw : pcm::okWav;
  try {
    pcm::RunConversion({argv[1], argv[2], kind, argc > 4 ? argv[4] : "16"});
  } catch (const pcm::EInOutError& e) {
    std::fprintf(stderr, "convert_once: %s.\n", e.what());
    return 1;
  }
  return 0;
}
