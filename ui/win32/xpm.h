#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The glyphs are XPM pictures, shared with the Qt front-end and compiled in as C arrays.
namespace pcm::win32 {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // row by row from the top; 0 where transparent
};

// Reads the one-character-per-pixel XPM form with "#RRGGBB" and "None" colours; anything else
// gives an empty picture.
Picture DecodeXpm(std::span<const char* const> xpm);

}  // namespace pcm::win32
