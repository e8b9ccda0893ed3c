#pragma once

#include "form_window.h"

namespace pcm::win32 {

// The About text: fixed size, closed by its Exit button or the system menu.
class Tfrm_About : public FormWindow {
 public:
  explicit Tfrm_About(int dpi = 0);
  void pb_ExitClick();

 protected:
  void Created() override;
  bool Command(int id, int code) override;
};

// The CD's files by number: resizable, the text as wide as the window and as high as laid out.
class Tfrm_List : public FormWindow {
 public:
  explicit Tfrm_List(int dpi = 0);

 protected:
  void Created() override;
  // Its layout wires no click today (Exit ends it by its modal result); one wired later calls
  // its handler here, or fails the build where the class lacks it.
  bool Command(int id, int code) override;
};

}  // namespace pcm::win32
