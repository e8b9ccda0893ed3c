// Run with node at build time: writes the constants that the page's scripts and the engine's
// file host take from the C++, so that no script spells a code or a step's name itself.
//   protocol_constants module FILE   the ES module that web/io/protocol.js re-exports
//   protocol_constants library FILE  the same codes for the file host's library (host_library.js)

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/in_out_error.h"
#include "web/protocol_names.h"

namespace {

namespace C = pcm::file_error_code;

// Each code under the name the scripts use: the constant's, without its k, in camelCase.
const std::vector<std::pair<const char*, int>> kCodes = {
    {"fileNotFound", C::kFileNotFound},
    {"pathNotFound", C::kPathNotFound},
    {"tooManyOpenFiles", C::kTooManyOpenFiles},
    {"accessDenied", C::kAccessDenied},
    {"invalidHandle", C::kInvalidHandle},
    {"notEnoughMemory", C::kNotEnoughMemory},
    {"readFault", C::kReadFault},
    {"writeFault", C::kWriteFault},
    {"genFailure", C::kGenFailure},
    {"sharingViolation", C::kSharingViolation},
    {"fileExists", C::kFileExists},
    {"diskFull", C::kDiskFull},
    {"invalidName", C::kInvalidName},
    {"filenameTooLong", C::kFilenameTooLong},
    {"fileTooLarge", C::kFileTooLarge},
    {"brokenPipe", C::kBrokenPipe},
};

std::string CodesObject(const char* indent) {
  std::string text = "{\n";
  for (const auto& [name, code] : kCodes) {
    text += std::string(indent) + "  " + name + ": " + std::to_string(code) + ",\n";
  }
  return text + indent + "}";
}

std::string ModuleText() {
  std::string text =
      "// Written by the build from the C++ (web/protocol_constants.cpp): do not edit.\n\n"
      "// The Windows file-system codes of the engine's one table of messages.\n"
      "export const kWindowsCode = Object.freeze(" +
      CodesObject("") +
      ");\n\n// The flow's steps, as the engine names them.\nexport const kStep = "
      "Object.freeze({\n";
  for (const auto kind : pcm::web::kFlowStepKinds) {
    const char* name = pcm::web::FlowStepName(kind);
    text += std::string("  ") + name + ": '" + name + "',\n";
  }
  return text + "});\n";
}

std::string LibraryText() {
  return "// Written by the build from the C++ (web/protocol_constants.cpp): do not edit.\n"
         "mergeInto(LibraryManager.library, {\n"
         "  // The Windows file-system codes of the engine's one table of messages.\n"
         "  $pcmWindowsCode: " +
         CodesObject("  ") + ",\n});\n";
}

// Written whole or not at all: the build sees a failure, never half a file.
bool WriteFile(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "module") != 0 && std::strcmp(argv[1], "library") != 0)) {
    std::fputs("usage: protocol_constants module|library FILE\n", stderr);
    return 2;
  }
  const std::string text = std::strcmp(argv[1], "module") == 0 ? ModuleText() : LibraryText();
  if (!WriteFile(argv[2], text)) {
    std::fprintf(stderr, "protocol_constants: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
