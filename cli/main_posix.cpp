#include "pcm2wav.h"

// The system hands the arguments over as bytes, which for names are UTF-8 here.
int main(int argc, char** argv) {
  return pcm::cli::Pcm2wavMain(argc, argv);
}
