#pragma once

#include <string>
#include <vector>

// What the main window makes of the names dropped on it or given on its command line.
namespace pcm::ui {

struct OpenedPaths {
  // One file becomes the input, as if chosen in dlg_file; several names, a folder, or a CD
  // image (a name ending in .iso, .cue or .bin) are converted at once. A single name that
  // names nothing is taken as the input, so that the window reports it.
  bool convertAll = false;
  // Made absolute at once: asking for the output folder moves the current folder.
  std::vector<std::string> paths;
};

// paths in the engine's form (UTF-8 on Windows, the system's bytes elsewhere).
OpenedPaths ClassifyOpened(const std::vector<std::string>& paths);

}  // namespace pcm::ui
