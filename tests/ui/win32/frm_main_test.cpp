/*
 * Drives the converter's main window through the test driver and checks the results. The fixture
 * tests choose files, type, click and press keys. They then read back captions, control states,
 * colours, tab order, dialog settings and written files. A global environment initializes the
 * application once before any test runs. Wav builds the exact bytes a WAV conversion must produce.
 * The layout tests create windows at several pixels-per-inch values and compare every control with
 * the layout table scaled to that value. The last tests check button glyphs against their decoded
 * strips and feed the XPM decoder good and malformed input.
 */
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include "convert/wav_header.h"
#include "platform/busy_cursor.h"
#include "ui/win32/application.h"
#include "ui/win32/glyphs.h"
#include "ui/win32/scaling.h"
#include "win32_driver.h"

namespace pcm::test {
namespace {

// Caption expected on error message boxes; the main window's own caption carries a suffix after
// this same text.
constexpr char kTitle[] = "Pembrix PCM to WAV Converter";

// The expected WAV file for pcm at rate: a header from the template, filled for the input's byte
// count, followed by the converted samples.
Bytes Wav(const Bytes& pcm, std::int32_t rate) {
  TWavHeader h = WavHeaderTemplate;
  FillWavHeader(static_cast<std::int64_t>(pcm.size()), rate, h);
  // Copies the header struct byte for byte, so its in-memory layout is exactly what the file must
  // begin with.
  Bytes out(reinterpret_cast<const std::uint8_t*>(&h),
            reinterpret_cast<const std::uint8_t*>(&h) + sizeof h);
  const Bytes samples = ExpectedSamples(pcm);
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { win32::InitApplication(); }
};
// Registered at namespace scope so gtest runs SetUp once before any test; gtest owns the
// environment object from then on.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

TEST_F(MainWindowTest, StartsWithNothingChosen) {
  char caption[128] = {};
  ::GetWindowTextA(hwnd_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Pembrix PCM to WAV Converter - 32 bit");
  EXPECT_EQ(Text(ids::dfInput), "");
  EXPECT_EQ(Text(ids::dfOutput), "");
  // The output field stays disabled until an input is chosen, as a later test shows.
  EXPECT_FALSE(Enabled(ids::dfOutput));
  EXPECT_FALSE(Enabled(ids::pb_Convert));
  EXPECT_TRUE(Checked(ids::rb_WAV));
  EXPECT_FALSE(Checked(ids::rb_RAW));
  // The field starts at "16"; the typing tests erase this with two Backspaces before each case.
  EXPECT_EQ(Text(ids::df_frequency), "16");
  EXPECT_TRUE(Visible(ids::df_frequency));
  EXPECT_EQ(::GetFocus(), Control(ids::dfInput));
  // Convert is the default button, and only the checked radio button is a tab stop.
  EXPECT_EQ(LOWORD(::SendMessageW(hwnd_, DM_GETDEFID, 0, 0)), ids::pb_Convert);
  EXPECT_TRUE(::GetWindowLongW(Control(ids::pb_Convert), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_TRUE(::GetWindowLongW(Control(ids::rb_WAV), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(::GetWindowLongW(Control(ids::rb_RAW), GWL_STYLE) & WS_TABSTOP);
  // A disabled output field in the button-face colour; the input field in the window's.
  EXPECT_EQ(Colours(ids::dfOutput).first, ::GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(Colours(ids::dfInput).first, ::GetSysColorBrush(COLOR_WINDOW));
  // Not resizable, no minimize or maximize box.
  const LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(MainWindowTest, TabVisitsTheControlsInTheirOrder) {
  std::vector<int> order;
  HWND at = Control(ids::dfInput);
  // Ten steps from the input field: eight tab stops, then the first two again, which proves the
  // cycle wraps.
  for (int i = 0; i < 10; ++i) {
    order.push_back(::GetDlgCtrlID(at));
    at = ::GetNextDlgTabItem(hwnd_, at, FALSE);
  }
  // The disabled output field and Convert are passed over, and so is the unchecked RAW.
  const std::vector<int> expected = {ids::dfInput, ids::rb_WAV,   ids::df_frequency, ids::pb_Exit,
                                     ids::pb_Help, ids::btnInput, ids::btnOutput,    ids::pb_List,
                                     ids::dfInput, ids::rb_WAV};
  EXPECT_EQ(order, expected);
}

// With no input, Convert is disabled, so Enter on the default button does nothing, and Escape must
// not close the window or raise a box.
TEST_F(MainWindowTest, EnterAndEscapeBeforeAnInputDoNothing) {
  PressKey(VK_RETURN);
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(window_.Closed());
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
}

// Three dialog openings: two chosen inputs and one cancelled output browse. Each opening is preset
// with the input chosen last, or empty at first.
TEST_F(MainWindowTest, TheFileDialogHasItsSettingsAndShowsTheLastPath) {
  const TempDir dir;
  const std::string first = PathIn(dir, "001.PCM"), second = PathIn(dir, "002.PCM");
  ChooseInput(first);
  ChooseInput(second);
  Answer(std::nullopt);
  Click(ids::btnOutput);
  // One recorded call per opening, including the cancelled one.
  ASSERT_EQ(calls_.size(), 3u);
  for (const DialogCall& call : calls_) {
    EXPECT_EQ(call.title, L"Pembrix 2 PCM Converter");
    // ";" separates the dialog's patterns: a CD's "001.PCM;1" is taken in by its length.
    EXPECT_EQ(call.filter,
              std::wstring(L"Cadmerra PCM Files\0"
                           L"*.PCM;*.PCM??;*.PCM???;*.PCM????;*.PCM?????;*.PCM??????\0\0",
                           76));
    // Exactly this flag and no other.
    EXPECT_EQ(call.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST));
    EXPECT_EQ(call.initialDir, nullptr);
  }
  // Before any choice the dialog opens with no file name.
  EXPECT_EQ(calls_[0].initialFile, L"");
  EXPECT_EQ(calls_[1].initialFile, WideFromUtf8(first));
  // The output browse is also preset with the last input's path.
  EXPECT_EQ(calls_[2].initialFile, WideFromUtf8(second));
}

TEST_F(MainWindowTest, ChoosingAnInputEnablesConvertAndTheOutputField) {
  const TempDir dir;
  ChooseInput(PathIn(dir, "001.PCM"));
  EXPECT_EQ(Text(ids::dfInput), PathIn(dir, "001.PCM"));
  EXPECT_TRUE(Enabled(ids::pb_Convert));
  EXPECT_TRUE(Enabled(ids::dfOutput));
  EXPECT_EQ(Colours(ids::dfOutput).first, ::GetSysColorBrush(COLOR_WINDOW));
  // The current folder follows the chosen file.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.Path()));

  // Only the folder of the chosen output is kept; the file name and extension are dropped.
  ChooseOutput(PathIn(dir, "any name.txt"));
  EXPECT_EQ(Text(ids::dfOutput), FolderOf(dir));
  // A second input replaces the first; the output folder stays; cancels change nothing.
  ChooseInput(PathIn(dir, "002.PCM"));
  Answer(std::nullopt);
  Click(ids::btnInput);
  Answer(std::nullopt);
  Click(ids::btnOutput);
  EXPECT_EQ(Text(ids::dfInput), PathIn(dir, "002.PCM"));
  EXPECT_EQ(Text(ids::dfOutput), FolderOf(dir));
}

TEST_F(MainWindowTest, TheFrequencyFieldTakesTypedDigitsAndBackspaceOnly) {
  struct Case {
    const wchar_t* typed;
    const char* shows;
  };
  // Each case starts with two Backspaces to clear "16". "223" shows "22", so the field holds two
  // characters. Letters, signs, Enter, Tab, space, the Ctrl+V character and non-Latin digits are
  // all dropped.
  const Case cases[] =
      {
          {L"\b\b", ""},       {L"\b\b2", "2"},  {L"\b\b22", "22"}, {L"\b\b223", "22"},
          {L"\b\ba", ""},      {L"\b\b1x", "1"}, {L"\b\b-", ""},    {L"\b\b\r\t ", ""},
          {L"\b\b\x16", ""},    // the control character of Ctrl+V
          {L"\b\b\x0661", ""},  // a digit of another script
      };
  for (const Case& c : cases) {
    // The caret goes to the end each time, so the two Backspaces clear whatever the previous case
    // left.
    CaretToEnd(ids::df_frequency);
    for (const wchar_t* p = c.typed; *p; ++p) Type(ids::df_frequency, *p);
    EXPECT_EQ(Text(ids::df_frequency), c.shows) << Utf8FromWide(c.typed);
  }
  // A paste is not filtered, but the length limit holds.
  ::SetWindowTextW(Control(ids::df_frequency), L"");
  ASSERT_TRUE(::OpenClipboard(hwnd_));
  ::EmptyClipboard();
  // Four wide characters: "ab7" and its terminator.
  const HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
  std::wcscpy(static_cast<wchar_t*>(::GlobalLock(text)), L"ab7");
  ::GlobalUnlock(text);
  ::SetClipboardData(CF_UNICODETEXT, text);
  ::CloseClipboard();
  ::SendMessageW(Control(ids::df_frequency), WM_PASTE, 0, 0);
  // Unfiltered letters arrive, but the third character is cut by the two-character limit.
  EXPECT_EQ(Text(ids::df_frequency), "ab");
}

TEST_F(MainWindowTest, RawHidesTheFrequencyRowAndKeepsItsValue) {
  const int row[] = {ids::lbl_frequency, ids::df_frequency, ids::lbl_khz};
  CaretToEnd(ids::df_frequency);
  // One Backspace on "16" leaves "1", and typing "2" gives "12", which must survive hiding and
  // showing the row.
  Type(ids::df_frequency, L'\b');
  Type(ids::df_frequency, L'2');
  Click(ids::rb_RAW);
  for (const int id : row) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_TRUE(::GetWindowLongW(Control(ids::rb_RAW), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(::GetWindowLongW(Control(ids::rb_WAV), GWL_STYLE) & WS_TABSTOP);
  Click(ids::rb_RAW);  // again: no change
  for (const int id : row) EXPECT_FALSE(Visible(id)) << id;
  Click(ids::rb_WAV);
  for (const int id : row) EXPECT_TRUE(Visible(id)) << id;
  EXPECT_EQ(Text(ids::df_frequency), "12");
}

TEST_F(MainWindowTest, ConvertWritesTheFileByteForByte) {
  const TempDir in, out;
  // A name outside every ANSI code page: the front-end must speak UTF-16 to the system.
  const std::string input = PathIn(in, "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C_\xE6\x97\xA5.PCM");
  // The same bytes are written to the input and passed to Wav, so the comparison covers the whole
  // conversion.
  const Bytes pcm = MakePcm(1001);
  WriteUtf8(input, pcm);
  ChooseInput(input);
  // The output file takes the input's stem with a new extension; the chosen name "x" only picks
  // the folder.
  ChooseOutput(PathIn(out, "x"));
  const std::string wav = PathIn(out, "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C_\xE6\x97\xA5.wav");
  // Enter in the frequency field presses the default button.
  ::SetFocus(Control(ids::df_frequency));
  PressKey(VK_RETURN);
  EXPECT_TRUE(boxes_.empty());
  // The field's "16" becomes a rate of 16000 in the header.
  EXPECT_EQ(ReadUtf8(wav), Wav(pcm, 16000));

  // RAW writes only the converted samples, with no header, under a .raw extension in the same
  // folder.
  Click(ids::rb_RAW);
  Click(ids::pb_Convert);
  EXPECT_EQ(ReadUtf8(PathIn(out, "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C_\xE6\x97\xA5.raw")),
            ExpectedSamples(pcm));
}

// A missing input gives a stop-icon OK box owned by the main window. The chosen path and the
// enabled Convert stay as they were, so the user can retry.
TEST_F(MainWindowTest, AnErrorIsReportedWithAFullStopAndTheStateStays) {
  const TempDir dir;
  ChooseInput(PathIn(dir, "missing.PCM"));
  Click(ids::pb_Convert);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File not found.");
  EXPECT_EQ(boxes_[0].caption, kTitle);
  // The masks keep only the icon and button bits, so other flags such as modality do not affect
  // the check.
  EXPECT_EQ(boxes_[0].type & (MB_ICONMASK | MB_TYPEMASK), static_cast<UINT>(MB_ICONSTOP | MB_OK));
  EXPECT_EQ(boxes_[0].owner, hwnd_);
  EXPECT_EQ(Text(ids::dfInput), PathIn(dir, "missing.PCM"));
  EXPECT_TRUE(Enabled(ids::pb_Convert));
}

TEST_F(MainWindowTest, MnemonicsPressTheirButtons) {
  const TempDir dir;
  ChooseInput(PathIn(dir, "missing.PCM"));
  // Alt+C: Convert, whose error shows that it ran; Alt+X: Exit.
  const auto alt = [&](wchar_t letter) {
    // Bit 29 of lParam is the context code for Alt held down, which makes IsDialogMessage treat
    // the character as a mnemonic.
    MSG msg{::GetFocus(), WM_SYSCHAR, letter, 1 << 29, 0, {}};
    EXPECT_TRUE(::IsDialogMessageW(hwnd_, &msg));
    // Pumps the posted click so the button's handler runs before the checks.
    Pump();
  };
  alt(L'c');
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File not found.");
  alt(L'x');
  EXPECT_TRUE(window_.Closed());
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  Click(ids::pb_Exit);
  EXPECT_TRUE(window_.Closed());
  // Exit destroys the window, not just hides it.
  EXPECT_FALSE(::IsWindow(hwnd_));
}

TEST_F(MainWindowTest, TheBusyCursorIsTheSystemWaitCursor) {
  const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  {
    // The scope sets the wait cursor for its lifetime and restores another cursor when it ends.
    BusyCursorScope busy;
    EXPECT_EQ(::GetCursor(), wait);
    // The window keeps it while the mouse moves over it.
    ::SendMessageW(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), HTCLIENT);
    EXPECT_EQ(::GetCursor(), wait);
  }
  EXPECT_NE(::GetCursor(), wait);
}

// A label shows its whole text, and no other control covers it.
void ExpectLabelUnclipped(HWND window, HWND label, const RECT& r) {
  wchar_t text[64] = {};
  const int length = ::GetWindowTextW(label, text, 64);
  const HDC dc = ::GetDC(label);
  // Measures with the font the label draws in, not the DC's default; the old font is put back
  // before the DC is released.
  const HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, length, &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, before);
  ::ReleaseDC(label, dc);
  // Both the text's width and its line height must fit the label's rectangle.
  EXPECT_LE(extent.cx, r.right - r.left);
  EXPECT_LE(metrics.tmHeight, r.bottom - r.top);
  // The layout's rectangles may overlap; the text itself must be clear of every other control.
  const RECT drawn{r.left, r.top, r.left + extent.cx, r.top + metrics.tmHeight};
  for (HWND other = ::GetWindow(window, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
    if (other == label) continue;
    RECT o, overlap;
    ::GetWindowRect(other, &o);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&o), 2);
    EXPECT_FALSE(::IntersectRect(&overlap, &drawn, &o)) << "covered by " << ::GetDlgCtrlID(other);
  }
}

// The window at a screen's pixels per inch, against the layout it is made from.
void ExpectLayout(HWND hwnd, int dpi) {
  SCOPED_TRACE(dpi);
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The client area is the layout's 434 by 225 units, scaled to dpi.
  EXPECT_EQ(client.right, win32::Scaled(434, dpi));
  EXPECT_EQ(client.bottom, win32::Scaled(225, dpi));
  for (const win32::ControlLayout& c : ids::kControls) {
    SCOPED_TRACE(c.name);
    const HWND control = ::GetDlgItem(hwnd, c.id);
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    // Each control's rectangle must equal its layout rectangle scaled to the same dpi.
    const RECT expected = win32::ScaledRect(c.rect, dpi);
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    // A label may grow to its text; nothing else changes size.
    if (c.kind == win32::ControlKind::kLabel) {
      EXPECT_GE(r.right, expected.right);
      EXPECT_GE(r.bottom, expected.bottom);
    } else {
      EXPECT_EQ(r.right, expected.right);
      EXPECT_EQ(r.bottom, expected.bottom);
    }
    wchar_t text[64] = {};
    ::GetWindowTextW(control, text, 64);
    EXPECT_EQ(Utf8FromWide(text), c.text);
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    // The layout's font, or where the system has none of that name a narrow stand-in.
    const std::wstring face = font.lfFaceName;
    EXPECT_TRUE(face == L"MS Sans Serif" || face == L"Liberation Sans Narrow" ||
                face == L"Arial Narrow")
        << Utf8FromWide(face);
    // A negative lfHeight is a character height in pixels; a layout entry with no height uses 14
    // units.
    EXPECT_EQ(font.lfHeight, -win32::Scaled(c.charHeight ? c.charHeight : 14, dpi));
    EXPECT_EQ(font.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
    // Only labels may grow, so only they are checked for clipped or covered text.
    if (c.kind == win32::ControlKind::kLabel) ExpectLabelUnclipped(hwnd, control, r);
  }
}

TEST(MainWindowLayout, IsTheLayoutScaledFrom120PixelsPerInch) {
  for (const int dpi : {96, 120, 144}) {
    // A fresh window for each dpi, so no scale carries over from the previous one.
    win32::Tfrm_Main window(dpi);
    ExpectLayout(window.Create(nullptr), dpi);
  }
}

TEST(MainWindowLayout, IsMadeAgainOnAScreenOfOtherPixelsPerInch) {
  win32::Tfrm_Main window(96);
  const HWND hwnd = window.Create(nullptr);
  // As the system tells a window dragged to a screen at 150 %.
  RECT suggested{40, 30, 40 + 600, 30 + 400};
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ExpectLayout(hwnd, 144);
  RECT frame;
  ::GetWindowRect(hwnd, &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(window.Dpi(), 144) << "the windows it opens take the new scale";
}

TEST_F(MainWindowTest, LabelsAreNavyAndTheHintsInTheWindowText) {
  for (const int id : {ids::lbl_Input, ids::lbl_Outputpath, ids::Label1, ids::lbl_frequency}) {
    // The second colour is the text colour; the first, used earlier, is the background brush.
    EXPECT_EQ(Colours(id).second, RGB(0, 0, 128)) << id;
  }
  for (const int id : {ids::Label2, ids::Label3, ids::lbl_khz}) {
    EXPECT_EQ(Colours(id).second, ::GetSysColor(COLOR_WINDOWTEXT)) << id;
  }
}

TEST_F(MainWindowTest, ButtonsShowTheirGlyphGreyedWhileDisabled) {
  const std::pair<int, const char*> buttons[] = {{ids::pb_Convert, "ok"},
                                                 {ids::pb_Exit, "abort"},
                                                 {ids::pb_Help, "about"},
                                                 {ids::pb_List, "list"}};
  for (const auto& [id, glyph] : buttons) {
    SCOPED_TRACE(glyph);
    BUTTON_IMAGELIST images{};
    ASSERT_TRUE(
        ::SendMessageW(Control(id), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
    ASSERT_NE(images.himl, nullptr);
    // One image per button state, each a 32-bit bitmap cut from the glyph strip.
    EXPECT_EQ(::ImageList_GetImageCount(images.himl), win32::kButtonStates);
    EXPECT_EQ(images.uAlign, static_cast<UINT>(BUTTON_IMAGELIST_ALIGN_LEFT));
    // Each state's picture is the strip's normal half, but the disabled one is its greyed half.
    const win32::Picture strip = win32::GlyphStrip(glyph);
    // A width of 36 is two 18-by-18 halves: normal on the left, greyed on the right.
    ASSERT_EQ(strip.width, 36);
    for (int state = 0; state < win32::kButtonStates; ++state) {
      IMAGEINFO info{};
      ASSERT_TRUE(::ImageList_GetImageInfo(images.himl, state, &info));
      BITMAP bm{};
      ::GetObjectW(info.hbmImage, sizeof bm, &bm);
      ASSERT_EQ(bm.bmBitsPixel, 32);
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
      ::GetBitmapBits(info.hbmImage, static_cast<LONG>(pixels.size() * 4), pixels.data());
      // For the disabled state, pixel (0,0) is read from strip index 18, the greyed half.
      const int half = state == win32::kDisabledImage ? 1 : 0;
      int differing = 0;
      for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
          // The top byte is masked away on both sides, so only the RGB values are compared.
          const std::uint32_t want = strip.argb[y * 36 + half * 18 + x] & 0xFFFFFF;
          const std::uint32_t got =
              pixels[(info.rcImage.top + y) * bm.bmWidth + info.rcImage.left + x] & 0xFFFFFF;
          differing += want != got;
        }
      }
      EXPECT_EQ(differing, 0) << "state " << state;
    }
  }
}

TEST(Xpm, ReadsTheGlyphFormAndRefusesOthers) {
  // Width 2, height 1, two colours, one character per pixel: "None" becomes 0 and "#FF0000" the
  // opaque 0xFFFF0000.
  const char* const good[] = {"2 1 2 1", "  c None", "r c #FF0000", "r "};
  const win32::Picture p = win32::DecodeXpm(good);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.argb, (std::vector<std::uint32_t>{0xFFFF0000u, 0}));
  const char* const unknownColour[] = {"1 1 1 1", "r c #FF0000", "x"};
  const char* const shortRow[] = {"2 1 1 1", "r c #FF0000", "r"};
  const char* const namedColour[] = {"1 1 1 1", "r c red", "r"};
  const char* const missingRow[] = {"1 2 1 1", "r c #FF0000", "r"};
  for (const auto bad :
       {std::span<const char* const>(unknownColour), std::span<const char* const>(shortRow),
        std::span<const char* const>(namedColour), std::span<const char* const>(missingRow)}) {
    // Each failure returns a zero width: a pixel with no colour entry, a short row, a named
    // colour, or a missing row.
    EXPECT_EQ(win32::DecodeXpm(bad).width, 0);
  }
}

}  // namespace
}  // namespace pcm::test
