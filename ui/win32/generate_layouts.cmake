# cmake -DOUTPUT=layouts.h -DFORMS="a.ui;b.ui" -P generate_layouts.cmake
# Turns the windows' Qt Designer layouts into the control tables of the native front-end, so
# that geometry, texts, fonts, tab order, settings and the handlers that clicks call are written
# once, in the .ui files. The layouts are ours and regular: every control placed by its geometry
# on the window itself, none in another control or in a layout.
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/read_ui.cmake")

function(fail form message)
  message(FATAL_ERROR "${form}: ${message}")
endfunction()

# literal(OUT value): value as a C++ string literal.
function(literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# The native control for each Qt class; a custom widget is the class it extends.
set(kinds_QLabel kLabel)
set(kinds_QLineEdit kEdit)
set(kinds_QRadioButton kRadio)
set(kinds_QPushButton kButton)
set(kinds_QPlainTextEdit kMemo)
set(kinds_QProgressBar kProgressBar)

# table(OUT signal): what a connection's signal binds to: a click calls a handler of no
# arguments; a radio button's toggle calls one when the button becomes the checked one; a key
# press asks a handler whether the character passes. Empty for a signal that has no binding.
function(table out signal)
  set(table "")
  if(signal STREQUAL "clicked()")
    set(table clicks)
  elseif(signal STREQUAL "toggled(bool)")
    set(table checks)
  elseif(signal STREQUAL "keyPress(QChar*)")
    set(table keyPresses)
  endif()
  set(${out} "${table}" PARENT_SCOPE)
endfunction()

# emit_form(OUT file): the namespace of one window: its control ids, its controls, its form and
# the bindings of its connections. Designated initializers name every field they set and only
# those that differ from the defaults of ui/win32/form_layout.h, so a reordered struct fails to
# build rather than moving a value into another field.
function(emit_form out form_file)
  read_ui(ui "${form_file}")
  set(window "${ui_WINDOW}")
  if(NOT ui_${window}_BASE STREQUAL "QDialog")
    fail("${form_file}" "the window is not a QDialog")
  endif()
  list(LENGTH ui_CONTROLS count)
  if(count EQUAL 0)
    fail("${form_file}" "no controls")
  endif()

  # The native tab order is the order the controls are made in. A label goes just before the
  # control it names (its buddy), where the system looks for an edit's name; labels take no
  # focus, so the tab stops keep their order.
  set(ordered "")
  foreach(name IN LISTS ui_TAB_ORDER)
    if(DEFINED ui_${name}_LABEL)
      list(APPEND ordered "${ui_${name}_LABEL}")
    endif()
    if(NOT DEFINED ui_${name}.buddy)
      list(APPEND ordered "${name}")
    endif()
  endforeach()

  set(ids "")
  set(rows "")
  set(id 100)
  foreach(name IN LISTS ordered)
    set(p "ui_${name}.")
    if(NOT ui_${name}_PARENT STREQUAL window)
      fail("${form_file}" "${name} lies in ${ui_${name}_PARENT}, not on the window")
    endif()
    set(kind "${kinds_${ui_${name}_BASE}}")
    if(kind STREQUAL "")
      fail("${form_file}" "${name}: no native control for ${ui_${name}_CLASS}")
    endif()
    if(NOT DEFINED ${p}geometry.x)
      fail("${form_file}" "${name} has no geometry")
    endif()
    # A string, not a list: the texts may hold semicolons.
    set(row ".name = \"${name}\", .id = ${name}, .kind = ControlKind::${kind}")
    string(APPEND row ", .rect = {${${p}geometry.x}, ${${p}geometry.y}, ${${p}geometry.width}, ${${p}geometry.height}}")
    if(NOT "${${p}text}" STREQUAL "")
      literal(text "${${p}text}")
      string(APPEND row ", .text = ${text}")
    endif()
    if(DEFINED ${p}charHeight)
      string(APPEND row ", .charHeight = ${${p}charHeight}")
    endif()
    # What the table derives rather than reads: the colour from the style sheet, the tab stop
    # from the layout's tab order, the picture from either of its two properties.
    if("${${p}styleSheet}" MATCHES "color: navy")
      set(${p}navy true)
    endif()
    if(name IN_LIST ui_TAB_STOPS)
      set(${p}tabStop true)
    endif()
    set(${p}picture "${${p}stockGlyph}")  # a stock kind or a picture of our own: "ok", "about"
    if("${${p}picture}" STREQUAL "")
      set(${p}picture "${${p}glyph}")
    endif()
    string(REGEX REPLACE "^.*/|\\.[a-z]+$" "" ${p}picture "${${p}picture}")
    if(NOT "${${p}picture}" STREQUAL "")  # a text of the layout, quoted as the others are
      literal(${p}picture "${${p}picture}")
    endif()
    # Each field the layout can set, in the struct's order (designators must follow it): the
    # property, the value that sets the field ("*": any), and the field as written ("@": the
    # value).
    foreach(setting IN ITEMS
        "font.bold|true|bold = true" "navy|true|navy = true" "enabled|false|enabled = false"
        "readOnly|true|readOnly = true" "checked|true|checked = true"
        "default|true|isDefault = true" "tabStop|true|tabStop = true"
        "alignTop|true|alignTop = true"
        "verticalScrollBarPolicy|Qt::ScrollBarAlwaysOn|verticalScrollBar = true"
        "maxLength|*|maxLength = @" "picture|*|glyph = @" "modalResult|*|modalResult = @"
        "elideMiddle|true|elideMiddle = true")
      string(REPLACE "|" ";" setting "${setting}")
      list(GET setting 0 property)
      list(GET setting 1 sets)
      list(GET setting 2 field)
      set(value "${${p}${property}}")
      if(NOT value STREQUAL "" AND (sets STREQUAL "*" OR value STREQUAL sets))
        string(REPLACE "@" "${value}" field "${field}")
        string(APPEND row ", .${field}")
      endif()
    endforeach()
    foreach(setting accessibleName accessibleDescription)
      if(NOT "${${p}${setting}}" STREQUAL "")
        literal(value "${${p}${setting}}")
        string(APPEND row ", .${setting} = ${value}")
      endif()
    endforeach()
    string(APPEND ids "  ${name} = ${id},\n")
    string(APPEND rows "    {${row}},\n")
    math(EXPR id "${id} + 1")
  endforeach()

  set(p "ui_${window}.")
  set(form ".name = \"${window}\"")
  if(NOT "${${p}windowTitle}" STREQUAL "")
    literal(title "${${p}windowTitle}")
    string(APPEND form ", .title = ${title}")
  endif()
  string(APPEND form ", .client = {${${p}geometry.x}, ${${p}geometry.y}, ${${p}geometry.width}, ${${p}geometry.height}}")
  if(DEFINED ${p}font.family)
    literal(family "${${p}font.family}")
    string(APPEND form ", .fontFamily = ${family}")
  endif()
  if(DEFINED ${p}charHeight)
    string(APPEND form ", .charHeight = ${${p}charHeight}")
  endif()
  if(DEFINED ${p}screenPos.x)
    string(APPEND form ", .hasScreenPos = true, .screenX = ${${p}screenPos.x}, .screenY = ${${p}screenPos.y}")
  endif()
  string(APPEND form ", .controls = kControls")

  # The connections, each to a handler of the window class: &Form::name fails to build where
  # the class lacks it, so no control wired in the layout is silently dead here.
  foreach(table clicks checks keyPresses)
    set(${table} "")
    set(${table}_count 0)
  endforeach()
  foreach(n IN LISTS ui_CONNECTIONS)
    set(sender "${ui_CONNECTION${n}_SENDER}")
    set(signal "${ui_CONNECTION${n}_SIGNAL}")
    set(slot "${ui_CONNECTION${n}_SLOT}")
    if(NOT sender IN_LIST ui_CONTROLS)
      fail("${form_file}" "a connection from ${sender}, which is no control")
    endif()
    if(NOT ui_CONNECTION${n}_RECEIVER STREQUAL window)
      fail("${form_file}" "${sender}'s ${signal} goes to ${ui_CONNECTION${n}_RECEIVER}, not the window")
    endif()
    table(table "${signal}")
    if(table STREQUAL "")
      fail("${form_file}" "${sender}'s ${signal}: no native binding for that signal")
    endif()
    if(NOT slot MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(([^()]*)\\)$")
      fail("${form_file}" "${sender}'s ${signal} goes to ${slot}, which is no handler")
    endif()
    set(handler "${CMAKE_MATCH_1}")
    # Qt calls a slot with the signal's first arguments and never one that wants others: such a
    # connection is dead there, so it must not work here either.
    string(REGEX REPLACE "[ \t]" "" wanted "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^[^(]*\\(|\\)$|[ \t]" "" given "${signal}")
    string(FIND "${given}," "${wanted}," at)
    if(NOT wanted STREQUAL "" AND NOT at EQUAL 0)
      fail("${form_file}" "${sender}'s ${signal} goes to ${slot}, with arguments that ${signal} does not give")
    endif()
    string(APPEND ${table} "        {.id = ${sender}, .handler = &Form::${handler}},\n")
    math(EXPR ${table}_count "${${table}_count} + 1")
  endforeach()
  set(bindings "")
  foreach(table clicks checks keyPresses)
    if(NOT ${table}_count EQUAL 0)
      string(APPEND bindings "    .${table} = {{\n${${table}}    }},\n")
    endif()
  endforeach()

  set(code "\nnamespace ${window} {\n\nenum ControlId : int {\n${ids}};\n\n")
  string(APPEND code "inline constexpr ControlLayout kControls[] = {\n${rows}};\n\n")
  string(APPEND code "inline constexpr FormLayout kForm = {${form}};\n\n")
  string(APPEND code "template <class Form>\n")
  string(APPEND code "inline constexpr LayoutBindings<Form, ${clicks_count}, ${checks_count}, ${keyPresses_count}> kBindings = {\n${bindings}};\n\n")
  string(APPEND code "}  // namespace ${window}\n")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

set(header "// Made by ui/win32/generate_layouts.cmake from the windows' .ui files: edit those.\n")
string(APPEND header "#pragma once\n\n#include \"ui/win32/form_layout.h\"\n\nnamespace pcm::win32::layouts {\n")
foreach(form_file IN LISTS FORMS)
  emit_form(code "${form_file}")
  string(APPEND header "${code}")
endforeach()
string(APPEND header "\n}  // namespace pcm::win32::layouts\n")

# Written only when it changes, so that nothing rebuilds for nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
