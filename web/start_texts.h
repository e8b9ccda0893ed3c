#pragma once

// What the page says of itself, each one sentence that says what to do, a message as the error
// report takes it (ui::ErrorReportText ends it with its full stop): why its engine cannot
// start, and what it cannot do where it is. The engine's module on the page's own thread tells
// the page wherever it is up; where it is not, or none of the page's scripts can run (from
// disk, or with one of its files missing), the page cannot ask it, so the page's generator
// writes the two errors into the page as well, and the line that says what can be dropped,
// which the page shows before any script runs.
namespace pcm::web {

// clang-format off
#include "ui/shared_constants.h"
#include "web/start_texts.def"
#include "ui/shared_constants_end.h"
// clang-format on

}  // namespace pcm::web
