#pragma once

// What every front-end takes from the layouts (resources/*.ui) beyond their own values.
namespace pcm::ui {

// The layouts are drawn at this many pixels per inch; a window scales them to its screen's.
inline constexpr int kLayoutPixelsPerInch = 120;

// The face the layouts name, and the faces that stand in for it where a system lacks it: narrow
// ones of the same look, as the layout's labels and buttons, drawn for it, do not hold the wider
// face a system would otherwise choose.
inline constexpr char kLayoutFace[] = "MS Sans Serif";
inline constexpr const char* kLayoutStandInFaces[] = {"Liberation Sans Narrow", "Arial Narrow"};

}  // namespace pcm::ui
