// Built against the tables made from fixtures/bindings.ui: each setting of the layout in its
// own field, and each connection bound to the handler it names.
#include <string_view>

#include "layouts.h"

namespace {

using namespace pcm::win32;
namespace probe = layouts::frm_Probe;

struct Probe {
  void pb_GoClick() {}
  void rb_OneClick() {}
  bool df_DigitsKeyPress(wchar_t) { return true; }
};

constexpr auto& kBindings = probe::kBindings<Probe>;

// The tab stops first, in their order, then the rest.
static_assert(probe::pb_Go == 100 && probe::df_Digits == 101 && probe::lbl_Note == 102 &&
              probe::rb_One == 103 && probe::bar_Done == 104);

constexpr const ControlLayout& kGo = probe::kControls[0];
static_assert(std::string_view(kGo.name) == "pb_Go" && kGo.kind == ControlKind::kButton);
static_assert(kGo.rect.x == 5 && kGo.rect.y == 6 && kGo.rect.width == 7 && kGo.rect.height == 8);
static_assert(!kGo.enabled && kGo.isDefault && kGo.tabStop && !kGo.readOnly);
static_assert(std::string_view(kGo.text) == "&Go");
// A picture's name is a text like any other: its quote and backslash are its own.
static_assert(std::string_view(kGo.glyph) == "g\\o\"o");

constexpr const ControlLayout& kDigits = probe::kControls[1];
static_assert(kDigits.kind == ControlKind::kEdit && kDigits.readOnly && kDigits.tabStop);
static_assert(kDigits.maxLength == 2 && kDigits.enabled && !kDigits.isDefault);

constexpr const ControlLayout& kNote = probe::kControls[2];
static_assert(kNote.kind == ControlKind::kLabel && kNote.elideMiddle && !kNote.tabStop);
static_assert(std::string_view(kNote.text) == "a;b \"q\" \\ &x");

static_assert(probe::kControls[3].kind == ControlKind::kRadio && probe::kControls[3].checked);
static_assert(probe::kControls[4].kind == ControlKind::kProgressBar);

static_assert(std::string_view(probe::kForm.title) == "Probe" && probe::kForm.charHeight == 14);
static_assert(std::string_view(probe::kForm.fontFamily) == "MS Sans Serif");
static_assert(!probe::kForm.hasScreenPos && probe::kForm.client.width == 300);
static_assert(probe::kForm.controls.size() == 5);

static_assert(kBindings.clicks.size() == 1 && kBindings.clicks[0].id == probe::pb_Go);
static_assert(kBindings.clicks[0].handler == &Probe::pb_GoClick);
static_assert(kBindings.checks.size() == 1 && kBindings.checks[0].id == probe::rb_One);
static_assert(kBindings.checks[0].handler == &Probe::rb_OneClick);
static_assert(kBindings.keyPresses.size() == 1 && kBindings.keyPresses[0].id == probe::df_Digits);
static_assert(kBindings.keyPresses[0].handler == &Probe::df_DigitsKeyPress);

}  // namespace
