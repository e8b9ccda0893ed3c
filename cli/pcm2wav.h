#pragma once

namespace pcm::cli {

// The whole of pcm2wav, with its arguments in UTF-8 whatever the system hands them over in;
// gives the exit code: 0, 1 when any file failed, 2 for bad usage.
int Pcm2wavMain(int argc, char** argv);

}  // namespace pcm::cli
