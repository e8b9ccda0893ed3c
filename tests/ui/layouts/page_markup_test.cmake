# cmake -DREADER=read_ui.cmake -DMARKUP=page_markup.cmake -DWRITER=write_page.cmake
#       -DSOURCE_DIR=root -DFIXTURES=dir -DWORK=dir -P page_markup_test.cmake
# The browser page's windows made from a layout: lengths scaled to CSS pixels and rounded as
# lround rounds, every text shown as it is rather than read as markup, mnemonics as access keys,
# the layout's tab order as the elements' order; a layout the page cannot show stops the build
# saying why; and the page the real layouts make holds nothing its security policy refuses.
cmake_minimum_required(VERSION 3.20)
include("${READER}")
include("${MARKUP}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what} is [${actual}], not [${expected}]")
  endif()
endfunction()

function(expect_in what text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${what} lacks [${part}]:\n${text}")
  endif()
endfunction()

# Scaling: value|pixels per inch|CSS pixels. Truncation, or rounding half towards zero or to
# even, gets some of them wrong.
foreach(case "6|120|5" "7|120|6" "13|120|10" "301|120|241" "-6|120|-5" "-4|120|-3" "0|120|0"
             "1|64|2" "-1|64|-2" "3|64|5" "434|96|434")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 value)
  list(GET case 1 ppi)
  list(GET case 2 css)
  page_scaled(scaled ${value} ${ppi})
  expect("${value} at ${ppi} pixels per inch" "${scaled}" "${css}")
endforeach()

# Texts: layout text|HTML|access key (read by a pattern: the HTML holds semicolons).
foreach(case "E&xit|E<u>x</u>it|x" "&Convert|<u>C</u>onvert|c" "a && b|a &amp; b|"
             "R&&&D|R&amp;<u>D</u>|d" "<b>\"|&lt;b&gt;&quot;|" "...|...|")
  string(REGEX MATCH "^([^|]*)[|]([^|]*)[|]([^|]*)$" parts "${case}")
  set(text "${CMAKE_MATCH_1}")
  set(html "${CMAKE_MATCH_2}")
  set(key "${CMAKE_MATCH_3}")
  mnemonic(got_html got_key "${text}")
  expect("the HTML of ${text}" "${got_html}" "${html}")
  expect("the access key of ${text}" "${got_key}" "${key}")
endforeach()

# The values the page takes from the C++ headers, as they are written there.
header_constant(ppi "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutPixelsPerInch)
expect("kLayoutPixelsPerInch" "${ppi}" "120")
header_constant(face "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutFace)
expect("kLayoutFace" "${face}" "MS Sans Serif")
header_constant(stand_ins "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutStandInFaces)
list(GET stand_ins 0 first)
expect("the first stand-in face" "${first}" "Liberation Sans Narrow")
# A long text in pieces is one text, as C++ joins them; a list stays a list.
file(WRITE "${WORK}/texts.h" "inline constexpr char kPieces[] =\n    \"one, \\\"two\\\" \"\n"
     "    \"and three\";\ninline constexpr const char* kList[] = {\"a b\", \"c\"};\n")
header_constant(pieces "${WORK}/texts.h" kPieces)
expect("a text in pieces" "${pieces}" "one, \"two\" and three")
header_constant(listed "${WORK}/texts.h" kList)
expect("a list of texts" "${listed}" "a b;c")

# One window, the main one (it has the icon): its markup and its CSS. Its controls' ids are
# their layout names.
window_markup(html css "${FIXTURES}/page.ui" 120 "MS Sans Serif" "${stand_ins}" resizable icon
              "App" Memo1 "\n<first> & line")
foreach(part
    "<span class=\"caption-text\" id=\"frm_Page-caption\">Title &lt;i&gt;&amp;</span>"
    "<div class=\"label\" id=\"lbl_Note\" data-name=\"lbl_Note\">&lt;b&gt;R&amp;D&lt;/b&gt; &quot;q&quot; '</div>"
    "<button type=\"button\" class=\"button default\" id=\"pb_Go\" data-name=\"pb_Go\" disabled data-clicked=\"pb_GoClick\" accesskey=\"g\"><span class=\"glyph glyph-list\"></span><span class=\"button-text\">Save &amp; <u>G</u>o</span></button>"
    "<input type=\"radio\" class=\"radio\" name=\"frm_Page\" id=\"rb_One\" data-name=\"rb_One\" tabindex=\"-1\" data-toggled=\"rb_OneClick\" accesskey=\"o\" checked><label class=\"radio-text\" for=\"rb_One\"><span><u>O</u>ne</span></label>"
    "id=\"df_Digits\" data-name=\"df_Digits\" value=\"&quot;1&quot;\""
    "data-key-press=\"df_DigitsKeyPress\" maxlength=\"2\">"
    # The parser drops the newline after the tag: the text's own first newline stays.
    "aria-readonly=\"true\" inputmode=\"none\">\n\n&lt;first&gt; &amp; line</textarea>"
    "<progress class=\"bar\" id=\"bar_Done\" data-name=\"bar_Done\"></progress>"
    "<div class=\"grip grip-se\" data-edge=\"se\"></div>")
  expect_in("the window's HTML" "${html}" "${part}")
endforeach()
string(REGEX MATCHALL " id=\"[A-Za-z0-9_]+\"" ids "${html}")
expect("the elements' order" "${ids}"
       " id=\"frm_Page\"; id=\"df_Digits\"; id=\"pb_Go\"; id=\"lbl_Note\"; id=\"rb_One\"; id=\"Memo1\"; id=\"bar_Done\"")
foreach(part
    "#frm_Page > .client {\n  width: 241px;\n  height: 159px;\n  font-size: 11px;\n}"
    "#frm_Page #lbl_Note {\n  left: 5px;\n  top: 6px;\n  width: 10px;\n  height: 2px;\n  font-size: 12px;\n  color: navy;\n}"
    "#frm_Page #pb_Go {\n  left: -3px;\n  top: -5px;\n  width: 78px;\n  height: 27px;\n  font-weight: bold;\n}"
    "#frm_Page #rb_One,\n#frm_Page #rb_One + .radio-text {\n  left: 7px;\n  top: 8px;"
    # Anchored across the window, as a resized window keeps it.
    "#frm_Page #Memo1 {\n  left: 0;\n  top: 0;\n  right: 0;\n  height: 80px;\n}")
  expect_in("the window's CSS" "${css}" "${part}")
endforeach()

# What a screen reader is told: a label is the <label> of its buddy, the label of a radio button
# names the radio set as a group (which draws nothing), names and descriptions are texts like
# any other, a live region says how it is read, and a window that opens over the main one is a
# modal dialog. Its controls' ids are prefixed with the window's name, as are the ids that
# point at them.
file(READ "${FIXTURES}/page.ui" good)
set(spoken "${good}")
string(REPLACE "<property name=\"charHeight\" stdset=\"0\"><number>15</number></property>"
       "<property name=\"buddy\"><cstring>df_Digits</cstring></property>" spoken "${spoken}")
string(REPLACE "<property name=\"default\"><bool>true</bool></property>"
       "<property name=\"accessibleName\"><string>a \"b\" &lt;c&gt;</string></property>"
       spoken "${spoken}")
string(REPLACE "<property name=\"maxLength\"><number>2</number></property>"
       "<property name=\"accessibleDescription\"><string>d &amp; e</string></property>"
       spoken "${spoken}")
string(REPLACE "<property name=\"maximum\"><number>0</number></property>"
       "<property name=\"liveRegion\" stdset=\"0\"><string>polite</string></property>"
       spoken "${spoken}")
set(kind_label "<widget class=\"QLabel\" name=\"lbl_Kind\"><property name=\"geometry\"><rect><x>1</x><y>1</y><width>1</width><height>1</height></rect></property><property name=\"buddy\"><cstring>rb_One</cstring></property></widget>\n </widget>\n <customwidgets>")
string(REPLACE " </widget>\n <customwidgets>" "${kind_label}" spoken "${spoken}")
file(WRITE "${WORK}/spoken.ui" "${spoken}")
window_markup(html css "${WORK}/spoken.ui" 120 "MS Sans Serif" "${stand_ins}" fixed "" "App" "" "")
foreach(part
    "role=\"dialog\" aria-labelledby=\"frm_Page-caption\" aria-modal=\"true\" hidden>"
    "<label class=\"label\" id=\"frm_Page-lbl_Note\" data-name=\"lbl_Note\" for=\"frm_Page-df_Digits\">&lt;b&gt;R&amp;D&lt;/b&gt;"
    "id=\"frm_Page-pb_Go\" data-name=\"pb_Go\" disabled data-clicked=\"pb_GoClick\" accesskey=\"g\" aria-label=\"a &quot;b&quot; &lt;c&gt;\">"
    "data-key-press=\"df_DigitsKeyPress\" aria-describedby=\"frm_Page-df_Digits-description\">"
    "<span id=\"frm_Page-df_Digits-description\" hidden>d &amp; e</span>"
    "<progress class=\"bar\" id=\"frm_Page-bar_Done\" data-name=\"bar_Done\" aria-live=\"polite\"></progress>"
    "<div class=\"radio-group\" role=\"radiogroup\" aria-labelledby=\"frm_Page-lbl_Kind\">\n<input type=\"radio\" class=\"radio\" name=\"frm_Page\" id=\"frm_Page-rb_One\" data-name=\"rb_One\""
    "<label class=\"radio-text\" for=\"frm_Page-rb_One\"><span><u>O</u>ne</span></label>\n</div>\n"
    "<div class=\"label\" id=\"frm_Page-lbl_Kind\" data-name=\"lbl_Kind\"></div>")
  expect_in("the spoken window's HTML" "${html}" "${part}")
endforeach()
# The group changes no place: its button's rule is the one of a button on the window.
expect_in("the spoken window's CSS" "${css}"
          "#frm_Page #frm_Page-rb_One,\n#frm_Page #frm_Page-rb_One + .radio-text {")
string(REGEX MATCHALL " data-name=\"[A-Za-z0-9_]+\"" names "${html}")
expect("the spoken window's order" "${names}"
       " data-name=\"df_Digits\"; data-name=\"pb_Go\"; data-name=\"lbl_Note\"; data-name=\"rb_One\"; data-name=\"Memo1\"; data-name=\"bar_Done\"; data-name=\"lbl_Kind\"")

# A glyph: runs of a colour as rectangles, transparency as nothing.
file(WRITE "${WORK}/probe.xpm" "/* XPM */\nstatic const char *probe_xpm[] = {\n\"3 2 2 1\",\n"
     "\"  c None\",\n\"r c #FF0000\",\n\"rr \",\n\" r \"\n};\n")
xpm_svg(svg "${WORK}/probe.xpm")
string(REGEX MATCHALL "<rect [^>]*>" rects "${svg}")
expect("the glyph's rectangles" "${rects}"
       "<rect x=\"0\" y=\"0\" width=\"2\" height=\"1\" fill=\"#FF0000\"/>;<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#FF0000\"/>")

# The static host's header file.
file(WRITE "${WORK}/headers.json" "{\"X-B\": \"b; 'c'\", \"X-A\": \"a\"}")
headers_file(headers "${WORK}/headers.json")
expect_in("_headers" "${headers}" "/*\n")
expect_in("_headers" "${headers}" "\n  X-B: b; 'c'\n")
expect_in("_headers" "${headers}" "\n  X-A: a\n")

# What the page cannot show: each a change to the good layout, and what the generator says
# (a list of cases, which spell a semicolon SEMICOLON).
file(READ "${FIXTURES}/page.ui" good)
file(WRITE "${WORK}/markup.cmake"
     "cmake_minimum_required(VERSION 3.20)\ninclude(\"${READER}\")\ninclude(\"${MARKUP}\")\n"
     "window_markup(html css \"\${FILE}\" 120 face \"\" fixed \"\" \"\" \"\" \"\")\n")
set(cases
  "class|class=\"QProgressBar\"|class=\"QSlider\"|no page control for QSlider"
  "signal|<signal>clicked()</signal>|<signal>pressed()</signal>|no page event for that signal"
  "sender|<sender>pb_Go</sender>|<sender>pb_Nowhere</sender>|a connection from pb_Nowhere"
  "tabstop|<tabstop>pb_Go</tabstop>|<tabstop>pb_Gone</tabstop>|tab stop pb_Gone names no control"
  "glyph|glyphs/list.xpm|glyphs/l\"&gtSEMICOLONist.xpm|is no picture's name"
  "window|class=\"QDialog\"|class=\"QMainWindow\"|the window is not a QDialog"
  "buddy|<property name=\"charHeight\" stdset=\"0\"><number>15</number></property>|<property name=\"buddy\"><cstring>df_Gone</cstring></property>|buddy df_Gone is no control it can name"
  "buddy-of-a-button|<property name=\"default\"><bool>true</bool></property>|<property name=\"buddy\"><cstring>df_Digits</cstring></property>|pb_Go has a buddy but is no label"
  "group|</widget>\n <customwidgets>|<widget class=\"QRadioButton\" name=\"rb_Two\"><property name=\"geometry\"><rect><x>1</x><y>1</y><width>1</width><height>1</height></rect></property></widget><widget class=\"QLabel\" name=\"lbl_Kind\"><property name=\"geometry\"><rect><x>1</x><y>1</y><width>1</width><height>1</height></rect></property><property name=\"buddy\"><cstring>rb_One</cstring></property></widget></widget>\n <customwidgets>|they are not together in the tab order"
)
foreach(case IN LISTS cases)
  string(REPLACE "SEMICOLON" ";" case "${case}")
  string(REGEX MATCH "^([^|]*)[|]([^|]*)[|]([^|]*)[|]([^|]*)$" parts "${case}")
  set(name "${CMAKE_MATCH_1}")
  set(from "${CMAKE_MATCH_2}")
  set(to "${CMAKE_MATCH_3}")
  set(says "${CMAKE_MATCH_4}")
  string(FIND "${good}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the fixture has no ${from}")
  endif()
  string(REPLACE "${from}" "${to}" broken "${good}")
  file(WRITE "${WORK}/${name}.ui" "${broken}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DFILE=${WORK}/${name}.ui" -P "${WORK}/markup.cmake"
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  string(REGEX REPLACE "[ \t\r\n]+" " " error "${error}")
  string(FIND "${error}" "${says}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${name}: exit ${result}, not an error that says \"${says}\":\n${error}")
  endif()
endforeach()

# The page of the real layouts: every control of each there, by its id (the main window's by its
# layout name, another's prefixed with its window's), and nothing the page's policy
# (style-src and script-src 'self') would refuse: no style attribute, no style element, no
# script but one from a file.
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DSITE_DIR=${WORK}/site"
                        -P "${WRITER}"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the page of the real layouts was not written:\n${error}")
endif()
file(READ "${WORK}/site/index.html" page)
foreach(form frm_main frm_about frm_list batch_progress)
  read_ui(ui "${SOURCE_DIR}/resources/${form}.ui")
  set(prefix "${ui_WINDOW}-")
  if(form STREQUAL "frm_main")
    set(prefix "")
  endif()
  foreach(name IN LISTS ui_CONTROLS)
    expect_in("index.html" "${page}" " id=\"${prefix}${name}\" data-name=\"${name}\"")
  endforeach()
endforeach()
foreach(refused "style=" "<style" "<script>" "javascript:")
  string(FIND "${page}" "${refused}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "index.html holds ${refused}, which the page's policy refuses")
  endif()
endforeach()
