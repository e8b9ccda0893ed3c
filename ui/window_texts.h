#pragma once

// The words the windows show outside their layouts, the same in every front-end.
namespace pcm::ui {

// Names the program on the task bar and captions every report.
inline constexpr char kApplicationTitle[] = "Pembrix PCM to WAV Converter";

// dlg_file's title and its one filter.
inline constexpr char kFileDialogTitle[] = "Pembrix 2 PCM Converter";
inline constexpr char kPcmFilterName[] = "Cadmerra PCM Files";
inline constexpr char kPcmFilterPattern[] = "*.PCM";

// The folder chooser that a batch with no output folder asks with: a folder, not a file, is
// wanted, and the CD's own is read-only.
inline constexpr char kOutputFolderChooserTitle[] = "Choose the folder for the converted files";

// What a single name on the command line gets when it names nothing.
inline constexpr char kUnknownError[] = "Unknown error";

}  // namespace pcm::ui
