#pragma once

#include <string>

// The names the page shows, where the browser's tree differs from the desktop's.
namespace pcm::web {

// An engine path as the user gave it: an input (/in/<k>/NAME, or /in/<k>/FOLDER/...) without
// the /in/<k>/ that keeps the k-th item opened apart from the others, an output without the
// chosen folder's /out/ or the downloads' /; any other path as it is.
std::string ShownPath(const std::string& path);

// The one download of a run's several outputs.
std::string ZipDownloadName();

// The extension the browser's file picker offers for dlg_file's filter (".pcm"): a browser's
// picker takes extensions, not patterns, and matches them in any case.
std::string PcmPickerExtension();

}  // namespace pcm::web
