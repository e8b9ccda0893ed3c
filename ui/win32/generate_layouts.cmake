# cmake -DPYTHON=python3 -DOUTPUT=layouts.h -DFORMS="a.ui;b.ui" -P generate_layouts.cmake
# The native front-end's control tables and click bindings, made from the windows' Qt Designer
# layouts by the layout compiler (tools/layoutc), which writes OUTPUT only when it changes and
# not at all for a layout the native windows cannot show.
cmake_minimum_required(VERSION 3.20)
foreach(var PYTHON OUTPUT FORMS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate_layouts.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(
  COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../../tools/layoutc/layoutc.py" win32
          "${OUTPUT}" ${FORMS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the control tables were not made from ${FORMS}")
endif()
