#pragma once

// The words the windows show outside their layouts, the same in every front-end.
namespace pcm::ui {

// clang-format off
#include "ui/shared_constants.h"
#include "ui/window_texts.def"
#include "ui/shared_constants_end.h"
// clang-format on

}  // namespace pcm::ui
