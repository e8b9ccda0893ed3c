#include "fields.h"

namespace pcm::ui {

TConversionRequest RequestFromFields(const Fields& fields) {
  TConversionRequest request;
  request.InputPath = fields.Input;
  request.OutputFolder = fields.Output;
  request.Kind = fields.RawChecked ? okRaw : okWav;
  request.FrequencyText = fields.Frequency;
  return request;
}

void ConvertFields(const Fields& fields) {
  const TConversionRequest request = RequestFromFields(fields);
  RemoveLeftoverTemporaryFiles(request.OutputFolder);
  RunConversion(request);
}

batch::BatchOptions BatchOptionsFromFields(const Fields& fields, std::string outputFolder) {
  batch::BatchOptions options;
  options.Kind = fields.RawChecked ? okRaw : okWav;
  options.FrequencyText = fields.Frequency;
  options.OutputFolder = std::move(outputFolder);
  return options;
}

std::string ErrorReportText(const std::string& message) {
  return message + '.';
}

}  // namespace pcm::ui
