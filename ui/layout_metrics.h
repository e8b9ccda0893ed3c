#pragma once

// What every front-end takes from the layouts (resources/*.ui) beyond their own values.
namespace pcm::ui {

// clang-format off
#include "ui/shared_constants.h"
#include "ui/layout_metrics.def"
#include "ui/shared_constants_end.h"
// clang-format on

}  // namespace pcm::ui
