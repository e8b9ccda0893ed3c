#pragma once

#include <string>
#include <vector>

// The patterns of dlg_file's one filter, in each dialog's own syntax: kPcmFilterPattern, and a
// CD's versions of such files ("001.PCM;1"), which MakeOutputName names without the version.
// The filter's words stay kPcmFilterName (and, in the Qt dialog, "(*.PCM)").
namespace pcm::ui {

// Exactly those names, for a dialog whose patterns know character classes ("*.PCM;[0-9]").
std::vector<std::string> PcmFilterPatterns();

// For the Windows dialog, where ";" separates patterns and so none can hold it: every name with
// two to kMaxVersionDigits + 1 characters of any kind after ".PCM", which takes in a few names
// that have no version too.
std::string WindowsPcmFilterPattern();

}  // namespace pcm::ui
