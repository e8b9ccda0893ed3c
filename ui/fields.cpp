/*
 * Turns the main window's field values into the engine's single request or batch options. A
 * checked raw button maps to okRaw and anything else to okWav, and the frequency stays text for
 * the engine to read.
 */
#include "fields.h"

namespace pcm::ui {

TConversionRequest RequestFromFields(const Fields& fields) {
  TConversionRequest request;
  request.InputPath = fields.input;
  request.OutputFolder = fields.output;
  request.Kind = fields.rawChecked ? okRaw : okWav;
  request.FrequencyText = fields.frequency;
  return request;
}

void ConvertFields(const Fields& fields) {
  const TConversionRequest request = RequestFromFields(fields);
  // Runs before the conversion, so that the new output does not sit beside files an earlier killed
  // run left in that folder.
  RemoveLeftoverTemporaryFiles(request.OutputFolder);
  RunConversion(request);
}

batch::BatchOptions BatchOptionsFromFields(const Fields& fields, std::string outputFolder) {
  batch::BatchOptions options;
  options.kind = fields.rawChecked ? okRaw : okWav;
  options.frequencyText = fields.frequency;
  options.outputFolder = std::move(outputFolder);
  return options;
}

std::string ErrorReportText(const std::string& message) {
  return message + '.';
}

}  // namespace pcm::ui
