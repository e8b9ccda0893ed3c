#pragma once

#include <string>

#include "batch/batch.h"
#include "convert/conversion.h"

// What the main window's fields ask for, as the engine takes it.
namespace pcm::ui {

struct Fields {
  std::string input;        // dfInput
  std::string output;       // dfOutput
  bool rawChecked = false;  // rb_RAW
  std::string frequency;    // df_frequency
};

TConversionRequest RequestFromFields(const Fields& fields);

// pbConvertClick's work: the one conversion the fields ask for, a real run into its folder, so
// what killed runs left there goes first, as before a batch.
void ConvertFields(const Fields& fields);

// A batch takes every setting but the input; its output folder is given in the system's own
// bytes, which on POSIX need not be UTF-8.
batch::BatchOptions BatchOptionsFromFields(const Fields& fields, std::string outputFolder);

// df_frequencyKeyPress's rule: only a digit or backspace (character 8) may be typed.
constexpr bool FrequencyKeyPasses(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == 8;
}

// The error report's text: the message with a full stop, whatever the message ends with.
std::string ErrorReportText(const std::string& message);

}  // namespace pcm::ui
