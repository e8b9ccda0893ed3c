#pragma once

// The names the page's scripts and the engine share: the flow's steps as the page reads them.
// web/protocol_constants.cpp writes them, with the file error codes, into the scripts' module.

#include <array>

#include "ui/main_flow.h"

namespace pcm::web {

inline constexpr std::array kFlowStepKinds = {
    ui::FlowStep::kNothing,     ui::FlowStep::kSetInput,     ui::FlowStep::kAskBatchOutputFolder,
    ui::FlowStep::kBeginBatch,  ui::FlowStep::kShowProgress, ui::FlowStep::kContinue,
    ui::FlowStep::kShowSummary,
};

inline const char* FlowStepName(ui::FlowStep::Kind kind) {
  switch (kind) {
    case ui::FlowStep::kNothing:
      break;
    case ui::FlowStep::kSetInput:
      return "setInput";
    case ui::FlowStep::kAskBatchOutputFolder:
      return "askBatchOutputFolder";
    case ui::FlowStep::kBeginBatch:
      return "beginBatch";
    case ui::FlowStep::kShowProgress:
      return "showProgress";
    case ui::FlowStep::kContinue:
      return "continue";
    case ui::FlowStep::kShowSummary:
      return "showSummary";
  }
  return "nothing";
}

}  // namespace pcm::web
