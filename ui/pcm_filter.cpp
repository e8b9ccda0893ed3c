/*
 * Builds dlg_file's PCM patterns, with the CD version suffixes, in the Qt and Windows dialog
 * syntaxes.
 */
#include "pcm_filter.h"

#include "platform/paths.h"
#include "window_texts.h"

namespace pcm::ui {

std::vector<std::string> PcmFilterPatterns() {
  std::vector<std::string> patterns = {kPcmFilterPattern};
  std::string versioned = std::string(kPcmFilterPattern) + ";";
  for (std::size_t digits = 1; digits <= kMaxVersionDigits; ++digits) {
    // Each pattern extends the previous one by one digit class: with kMaxVersionDigits at 2 this
    // adds P;[0-9] and P;[0-9][0-9].
    versioned += "[0-9]";
    patterns.push_back(versioned);
  }
  return patterns;
}

std::string WindowsPcmFilterPattern() {
  std::string pattern = kPcmFilterPattern;
  std::string versioned = std::string(kPcmFilterPattern) + "?";  // the ";"
  for (std::size_t digits = 1; digits <= kMaxVersionDigits; ++digits) {
    versioned += "?";
    pattern += ";" + versioned;
  }
  return pattern;
}

}  // namespace pcm::ui
