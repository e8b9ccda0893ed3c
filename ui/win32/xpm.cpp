/*
 * Decodes an XPM held as an array of C strings into top-down ARGB pixels. The first line gives the
 * sizes, then come colour lines keyed by one character each, then one line per pixel row. Any
 * unexpected form gives an empty picture.
 */
#include "xpm.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace pcm::win32 {

Picture DecodeXpm(std::span<const char* const> xpm) {
  int width = 0, height = 0, colours = 0, perPixel = 0;
  // Only one character per pixel is read. The array must hold exactly the header line, the colour
  // lines and the pixel rows.
  if (xpm.empty() ||
      std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
      perPixel != 1 || width <= 0 || height <= 0 || colours <= 0 ||
      xpm.size() != static_cast<std::size_t>(1 + colours + height)) {
    return {};
  }
  // Indexed by the key character. known marks which keys a colour line actually defined.
  std::array<std::uint32_t, 256> table{};
  std::array<bool, 256> known{};
  for (int i = 1; i <= colours; ++i) {
    const char* line = xpm[i];
    unsigned rgb = 0;
    const auto key = static_cast<unsigned char>(line[0]);
    if (std::strcmp(line + 1, " c None") == 0) {
      // Transparent pixels are 0, matching Picture's rule.
      table[key] = 0;
    } else if (std::sscanf(line + 1, " c #%6x", &rgb) == 1) {
      // Full alpha is added to every listed colour.
      table[key] = 0xFF000000u | rgb;
    } else {
      return {};
    }
    known[key] = true;
  }
  Picture picture{width, height, {}};
  picture.argb.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + colours + y];
    // A row longer or shorter than the width, or a key with no colour line, fails the whole
    // picture.
    if (std::strlen(row) != static_cast<std::size_t>(width)) return {};
    for (int x = 0; x < width; ++x) {
      const auto key = static_cast<unsigned char>(row[x]);
      if (!known[key]) return {};
      picture.argb.push_back(table[key]);
    }
  }
  return picture;
}

}  // namespace pcm::win32
