#pragma once

#include <string>

// The names the page shows, where the browser's tree differs from the desktop's.
namespace pcm::web {

// What a folder is called whose name the browser did not give: its folder input gives nothing
// for an empty folder, not even the name.
inline constexpr char kUnnamedFolder[] = "The chosen folder";

// The engine path of the k-th item opened, a file or folder named name: /in/<k>/NAME. A name
// that no file can have ("", ".", "..", one with a "/" or a NUL), which no real drop carries,
// would lead into the tree's own folders; it gets a path in a folder the tree never has,
// /in/!<k>/, the name spelt out in hex, so that the engine meets a missing folder ("Invalid
// filename", as the Windows edition says of a name no file can have) and shows the name as given.
std::string ItemPath(int k, const std::string& name);

// The k-th item's own folder, /in/<k>: the item when it is a folder the browser gave no name.
std::string UnnamedFolderPath(int k);

// An engine path as the user gave it: an input (/in/<k>/NAME, or /in/<k>/FOLDER/...) without
// the /in/<k>/ that keeps the k-th item opened apart from the others (a folder of no name,
// /in/<k>, as kUnnamedFolder), an output without the chosen folder's /out/ or the downloads' /;
// any other path as it is.
std::string ShownPath(const std::string& path);

// The one download of a run's several outputs.
std::string ZipDownloadName();

// The extension the browser's file picker offers for dlg_file's filter (".pcm"): a browser's
// picker takes extensions, not patterns, and matches them in any case.
std::string PcmPickerExtension();

}  // namespace pcm::web
