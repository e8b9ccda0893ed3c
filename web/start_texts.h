#pragma once

// What the page says when its engine cannot start: each one sentence that says what to do, a
// message as the error report takes it (ui::ErrorReportText ends it with its full stop). The
// engine's module on the page's own thread tells the page wherever it is up; where it is not, or
// none of the page's scripts can run (from disk, or with one of its files missing), the page
// cannot ask it, so web/page/write_page.cmake writes the last two into the page as well. No
// semicolon in them: the page's build reads each up to its first.
namespace pcm::web {

// A browser runs none of the page's module scripts from a file on disk.
inline constexpr char kOpenedFromDiskError[] =
    "This page cannot run from a file on disk: open it through scripts/serve-web.sh, at "
    "http://127.0.0.1:8000";

// A file of the page that its host does not give: a script, the module, a worker's script.
inline constexpr char kPageNotLoadedError[] =
    "Some of this page's files could not be loaded: serve every file of build-web/site, then "
    "reload the page";

// Where the browser cannot write into a folder the user picks, the main window's output "..."
// is disabled, and this line under it says why.
inline constexpr char kNoFolderOutputNote[] =
    "This browser cannot write into a folder: the converted files are downloaded";

}  // namespace pcm::web
