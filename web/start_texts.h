#pragma once

// What the page says of itself, each one sentence that says what to do, a message as the error
// report takes it (ui::ErrorReportText ends it with its full stop): why its engine cannot
// start, and what it cannot do where it is. The engine's module on the page's own thread tells
// the page wherever it is up; where it is not, or none of the page's scripts can run (from
// disk, or with one of its files missing), the page cannot ask it, so web/page/write_page.cmake
// writes the two errors into the page as well, and the line that says what can be dropped,
// which the page shows before any script runs. No semicolon in them: the page's build reads
// each up to its first.
namespace pcm::web {

// A browser runs none of the page's module scripts from a file on disk.
inline constexpr char kOpenedFromDiskError[] =
    "This page cannot run from a file on disk: open it through scripts/serve-web.sh, at "
    "http://127.0.0.1:8000";

// A file of the page that its host does not give: a script, the module, a worker's script.
inline constexpr char kPageNotLoadedError[] =
    "Some of this page's files could not be loaded: serve every file of build-web/site, then "
    "reload the page";

// The line under the main window, a link that chooses a folder: what the window takes. A page
// sees only the files it is given, so a .cue comes with the .bin it names.
inline constexpr char kDropHint[] =
    "Drop PCM files, the CD's folder or an image of the CD (.iso, .bin, or .cue with its .bin) "
    "on the window, or choose a folder";

// Where the page cannot write into a folder the user picks, the main window's output "..." is
// disabled, and one of these lines under it says why: the browser has no folder picker, or it
// has one but the page was given no shared memory (its host sent it without its headers), or
// its address is not secure (no browser gives such a page either).
inline constexpr char kNoFolderOutputNote[] =
    "This browser cannot write into a folder: the converted files are downloaded";
inline constexpr char kFolderOutputNeedsHeadersNote[] =
    "This page writes into a folder only where its host sends the headers of its headers.json, "
    "or over HTTPS from the next visit on: the converted files are downloaded";
inline constexpr char kFolderOutputNeedsSecureAddressNote[] =
    "This page writes into a folder only at an https:// address or at 127.0.0.1: the converted "
    "files are downloaded";

}  // namespace pcm::web
