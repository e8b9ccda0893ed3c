#pragma once

namespace pcm::cli {

// The columns a terminal gives the printable character c: 2 for the wide and fullwidth
// characters of East Asian scripts (and the common emoji), 0 for combining marks, 1 for the
// rest. Terminals differ on the rarer ones, so a doubt counts as the wider: a line measured
// here is never longer on screen.
int CharacterColumns(char32_t c);

}  // namespace pcm::cli
