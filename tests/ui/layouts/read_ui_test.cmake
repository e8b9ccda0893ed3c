# cmake -DREADER=read_ui.cmake -DFIXTURES=dir -DWORK=dir -P read_ui_test.cmake
# The .ui reader that the window generators share: what it reads from a layout, and the clear
# error a broken one gets.
cmake_minimum_required(VERSION 3.20)
include("${READER}")

set(failures 0)
function(expect var expected)
  if(NOT "${${var}}" STREQUAL "${expected}")
    message(SEND_ERROR "${var} is [${${var}}], not [${expected}]")
  endif()
endfunction()

read_ui(ui "${FIXTURES}/reader.ui")
expect(ui_CLASS "TProbe")
expect(ui_WINDOW "frm_Probe")
# The widget in the comment is none; the one in the container's layout lies in the container.
expect(ui_CONTROLS "lbl_Empty;df_Fancy;box;pb_Inner")
expect(ui_frm_Probe_PARENT "")
expect(ui_box_PARENT "frm_Probe")
expect(ui_pb_Inner_PARENT "box")
# The layout's and the spacer's properties are no widget's.
expect(ui_box_PROPERTIES "")
expect(ui_pb_Inner_PROPERTIES "text")
# Byte for byte, whatever CMake's lists or XML make of the characters.
expect(ui_frm_Probe.windowTitle "a;b [c] \\d &<>\"' ]x[")
expect(ui_df_Fancy.text "x\\;y")
expect(ui_pb_Inner.text "In&ner")
# An empty value is there, and empty.
expect(ui_lbl_Empty_PROPERTIES "text;toolTip")
expect(ui_lbl_Empty.text "")
expect(ui_lbl_Empty.toolTip "")
# Compound values by their parts.
expect(ui_frm_Probe_PROPERTIES
       "geometry.x;geometry.y;geometry.width;geometry.height;windowTitle;font.family;font.bold")
expect(ui_frm_Probe.geometry.y "-4")
expect(ui_frm_Probe.font.family "MS Sans Serif")
expect(ui_frm_Probe.font.bold "true")
# A custom widget is the Qt class it extends, through another custom one.
expect(ui_df_Fancy_CLASS "TFancyEdit")
expect(ui_df_Fancy_BASE "QLineEdit")
expect(ui_box_BASE "QWidget")
expect(ui_TAB_STOPS "pb_Inner;df_Fancy")
expect(ui_TAB_ORDER "pb_Inner;df_Fancy;lbl_Empty;box")
expect(ui_CONNECTIONS "1;2")
expect(ui_CONNECTION1_SENDER "pb_Inner")
expect(ui_CONNECTION1_SIGNAL "clicked()")
expect(ui_CONNECTION1_RECEIVER "frm_Probe")
expect(ui_CONNECTION1_SLOT "pb_InnerClick()")
expect(ui_CONNECTION2_SIGNAL "keyPress(QChar*)")
expect(ui_CONNECTION2_SLOT "df_FancyKeyPress(QChar*)")

# A broken layout stops the build with what is wrong in it.
set(top "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"w\">")
set(cases
  "unclosed|${top}<widget class=\"QLabel\" name=\"a\"></widget>|<widget> does not end"
  "crossed|${top}<property name=\"text\"><string>x</property></string></widget></ui>|</property> closes <string>"
  "entity|${top}<property name=\"text\"><string>R&D</string></property></widget></ui>|an entity other than"
  "twice|${top}<widget class=\"QLabel\" name=\"a\"/><widget class=\"QLabel\" name=\"a\"/></widget></ui>|two widgets named a"
  "loop|${top}<widget class=\"TA\" name=\"a\"/></widget><customwidgets><customwidget><class>TA</class><extends>TB</extends></customwidget><customwidget><class>TB</class><extends>TA</extends></customwidget></customwidgets></ui>|extend each other"
  "empty|<ui version=\"4.0\"></ui>|no widget"
  "tabstop|${top}<widget class=\"QLabel\" name=\"a\"/></widget><tabstops><tabstop>b</tabstop></tabstops></ui>|tab stop b names no control"
)
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/read.cmake" "include(\"${READER}\")\nread_ui(ui \"\${FILE}\")\n")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 xml)
  list(GET parts 2 says)
  file(WRITE "${WORK}/${name}.ui" "${xml}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DFILE=${WORK}/${name}.ui" -P "${WORK}/read.cmake"
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  # CMake wraps a long message where the path makes it long.
  string(REGEX REPLACE "[ \t\r\n]+" " " error "${error}")
  string(FIND "${error}" "${says}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${name}: exit ${result}, not an error that says \"${says}\":\n${error}")
  endif()
endforeach()
