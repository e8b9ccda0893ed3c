// For the file backend's own tests (tests/web/wasm_file_host.test.mjs) alone, never in the site:
// the engine's conversion with either treatment of an existing output, over the same file host
// as pcm_web. The page asks only for outputs that replace (pbConvertClick's), so a kept output's
// refusal can be reached only here.

#include <emscripten/bind.h>

#include <exception>
#include <string>

#include "convert/conversion.h"

namespace {

// Empty, or the message of the failure.
std::string RunConversionJs(const std::string& input, const std::string& outputFolder, bool raw,
                            const std::string& frequency, bool keep) {
  try {
    pcm::RunConversion({input, outputFolder, raw ? pcm::okRaw : pcm::okWav, frequency},
                       keep ? pcm::ExistingOutput::kKeep : pcm::ExistingOutput::kReplace);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(file_host_probe) {
  emscripten::function("runConversion", &RunConversionJs);
}
