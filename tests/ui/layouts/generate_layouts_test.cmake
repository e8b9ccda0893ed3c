# cmake -DGENERATOR=generate_layouts.cmake -DPYTHON=python3 -DCXX=c++ -DSOURCE_DIR=root
#       -DFIXTURES=dir -DPROBE=x.cpp -DWORK=dir -P generate_layouts_test.cmake
# The native tables made from a layout: built against, each setting is in its field and each
# connection calls the handler it names; a handler the window class lacks fails that build; a
# layout the native windows cannot show fails the generator, saying why.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# generate(OUT_RESULT OUT_ERROR ui header)
function(generate result error ui header)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DPYTHON=${PYTHON}" "-DOUTPUT=${header}" "-DFORMS=${ui}"
                          -P "${GENERATOR}"
                  RESULT_VARIABLE code ERROR_VARIABLE text OUTPUT_QUIET)
  # CMake wraps a long message where the path makes it long.
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${result} "${code}" PARENT_SCOPE)
  set(${error} "${text}" PARENT_SCOPE)
endfunction()

# build(OUT_RESULT OUT_ERROR folder): the probe built against folder's layouts.h.
function(build result error folder)
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                          "-I${SOURCE_DIR}" "-I${folder}" "${PROBE}"
                  RESULT_VARIABLE code ERROR_VARIABLE text OUTPUT_QUIET)
  set(${result} "${code}" PARENT_SCOPE)
  set(${error} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${FIXTURES}/bindings.ui" good)

file(MAKE_DIRECTORY "${WORK}/good")
generate(result error "${FIXTURES}/bindings.ui" "${WORK}/good/layouts.h")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed on a good layout:\n${error}")
endif()
build(result error "${WORK}/good")
if(NOT result EQUAL 0)
  message(SEND_ERROR "the tables of a good layout do not build, or hold the wrong values:\n${error}")
endif()

# A connection to a handler the class lacks: the build fails, and names the handler.
file(MAKE_DIRECTORY "${WORK}/missing")
string(REPLACE "pb_GoClick()" "pb_GoneClick()" missing "${good}")
file(WRITE "${WORK}/missing/bindings.ui" "${missing}")
generate(result error "${WORK}/missing/bindings.ui" "${WORK}/missing/layouts.h")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed on a layout naming a missing handler:\n${error}")
endif()
build(result error "${WORK}/missing")
string(FIND "${error}" "pb_GoneClick" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(SEND_ERROR "a missing handler built, or failed for another reason:\n${error}")
endif()

# A label is made just before the control it names, where the system looks for an edit's name,
# and the tab stops keep their order; the names and descriptions for screen readers are texts
# like any other.
file(MAKE_DIRECTORY "${WORK}/buddy")
string(REPLACE "<property name=\"elideMiddle\" stdset=\"0\"><bool>true</bool></property>"
       "<property name=\"buddy\"><cstring>df_Digits</cstring></property>" buddy "${good}")
string(REPLACE "<property name=\"default\"><bool>true</bool></property>"
       "<property name=\"accessibleName\"><string>say \"go\"; now</string></property><property name=\"accessibleDescription\"><string>a \\ b</string></property>"
       buddy "${buddy}")
file(WRITE "${WORK}/buddy/bindings.ui" "${buddy}")
generate(result error "${WORK}/buddy/bindings.ui" "${WORK}/buddy/layouts.h")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed on a layout with a buddy:\n${error}")
endif()
file(READ "${WORK}/buddy/layouts.h" header)
string(REGEX MATCH "pb_Go = 100,\n  lbl_Note = 101,\n  df_Digits = 102,\n  rb_One = 103,\n  bar_Done = 104,"
       ids "${header}")
if(ids STREQUAL "")
  message(SEND_ERROR "the label is not made just before its buddy, or the tab stops moved:\n${header}")
endif()
string(FIND "${header}" ".accessibleName = \"say \\\"go\\\"; now\", .accessibleDescription = \"a \\\\ b\"" at)
if(at EQUAL -1)
  message(SEND_ERROR "the name and description are not in their fields as written:\n${header}")
endif()

# What the native windows cannot show: each a change to the good layout, and what the
# generator says of it.
set(cases
  "signal|<signal>clicked()</signal>|<signal>pressed()</signal>|no native binding for that signal"
  "slot|<slot>pb_GoClick()</slot>|<slot>pb_GoClick(int)</slot>|arguments that clicked() does not give"
  "sender|<sender>pb_Go</sender>|<sender>pb_Nowhere</sender>|a connection from pb_Nowhere"
  "receiver|<receiver>frm_Probe</receiver><slot>pb_GoClick()|<receiver>lbl_Note</receiver><slot>pb_GoClick()|not the window"
  "tabstop|<tabstop>pb_Go</tabstop>|<tabstop>pb_Gone</tabstop>|tab stop pb_Gone names no control"
  "class|class=\"QProgressBar\"|class=\"QSlider\"|no native control for QSlider"
  "geometry|<property name=\"geometry\"><rect><x>17</x><y>18</y><width>19</width><height>20</height></rect></property>||bar_Done has no geometry"
  "window|class=\"QDialog\"|class=\"QMainWindow\"|the window is not a QDialog"
  "buddy|<property name=\"elideMiddle\" stdset=\"0\"><bool>true</bool></property>|<property name=\"buddy\"><cstring>df_Gone</cstring></property>|buddy df_Gone is no control it can name"
  "buddy-of-a-button|<property name=\"default\"><bool>true</bool></property>|<property name=\"buddy\"><cstring>df_Digits</cstring></property>|pb_Go has a buddy but is no label"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 from)
  list(GET parts 2 to)
  list(GET parts 3 says)
  string(FIND "${good}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the fixture has no ${from}")
  endif()
  string(REPLACE "${from}" "${to}" broken "${good}")
  file(WRITE "${WORK}/${name}.ui" "${broken}")
  generate(result error "${WORK}/${name}.ui" "${WORK}/${name}.h")
  string(FIND "${error}" "${says}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS "${WORK}/${name}.h")
    message(SEND_ERROR "${name}: exit ${result}, not an error that says \"${says}\":\n${error}")
  endif()
endforeach()
