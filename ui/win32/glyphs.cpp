/*
 * Builds the image lists that buttons draw their glyphs from, using XPM strips compiled into the
 * program. A strip is found by name and decoded. It must be exactly two squares wide and one
 * square high. Each square is copied into its own 32-bit bitmap, and one image is added per button
 * state: the disabled state takes the second, greyed square and every other state takes the first.
 */
#include "glyphs.h"

#include <cstring>

// The pictures the Qt front-end shows, in the same files.
#include "resources/glyphs/abort.xpm"
#include "resources/glyphs/about.xpm"
#include "resources/glyphs/exit.xpm"
#include "resources/glyphs/list.xpm"
#include "resources/glyphs/ok.xpm"

namespace pcm::win32 {

namespace {

struct NamedGlyph {
  std::string_view name;
  std::span<const char* const> xpm;
};

const NamedGlyph kGlyphs[] = {
    {"ok", ok_xpm},     {"abort", abort_xpm}, {"about", about_xpm},
    {"list", list_xpm}, {"exit", exit_xpm},
};

// One square of the strip as a 32-bit top-down bitmap.
HBITMAP SquareBitmap(const Picture& strip, int index) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kGlyphSide;
  // A negative height makes the bitmap top-down, so its rows follow the picture's rows in order.
  info.bmiHeader.biHeight = -kGlyphSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < kGlyphSide; ++y) {
    // Start of row y of the chosen square. Example: for index 1 in a strip 36 wide, row 2 starts
    // at element 2 * 36 + 18 = 90.
    const std::uint32_t* row = strip.argb.data() + y * strip.width + index * kGlyphSide;
    std::memcpy(out + y * kGlyphSide, row, kGlyphSide * sizeof *row);
  }
  return bitmap;
}

}  // namespace

Picture GlyphStrip(std::string_view name) {
  for (const NamedGlyph& glyph : kGlyphs) {
    if (glyph.name == name) return DecodeXpm(glyph.xpm);
  }
  return {};
}

HIMAGELIST MakeGlyphImageList(std::string_view name) {
  const Picture strip = GlyphStrip(name);
  // An unknown name gives an empty 0 x 0 picture, which fails this check just as a wrongly sized
  // strip does.
  if (strip.width != 2 * kGlyphSide || strip.height != kGlyphSide) return nullptr;
  const HIMAGELIST list = ::ImageList_Create(kGlyphSide, kGlyphSide, ILC_COLOR32, kButtonStates, 0);
  if (!list) return nullptr;
  for (int state = 0; state < kButtonStates; ++state) {
    // The image list keeps its own copy of the bitmap, so each square is deleted right after it is
    // added.
    const HBITMAP square = SquareBitmap(strip, state == kDisabledImage ? 1 : 0);
    ::ImageList_Add(list, square, nullptr);
    ::DeleteObject(square);
  }
  return list;
}

}  // namespace pcm::win32
