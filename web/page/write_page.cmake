# cmake -DSOURCE_DIR=root -DSITE_DIR=site -P write_page.cmake
# Writes the page's windows from the same Qt Designer layouts the desktop editions are made from
# (index.html and windows.css), and copies the page's own files, fonts and icons into the site.
# The layouts are drawn at the pixels per inch of ui/layout_metrics.h; the page draws them at
# CSS's 96, each value rounded as the desktop editions round their scaling.
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/read_ui.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/page_markup.cmake")

foreach(var SOURCE_DIR SITE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_page.cmake needs -D${var}=...")
  endif()
endforeach()
set(page_dir "${CMAKE_CURRENT_LIST_DIR}")
set(resources "${SOURCE_DIR}/resources")

# The windows, as the desktop front-ends make them: the frame each has, the resource text each
# memo shows, and the main window's caption icon.
set(forms
  "frm_main.ui|fixed|icon|"
  "frm_about.ui|fixed||Memo1=about.txt"
  "frm_list.ui|resizable||Memo1=file_list.txt"
  "batch_progress.ui|fixed||")

header_constant(ppi "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutPixelsPerInch)
header_constant(face "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutFace)
header_constant(stand_ins "${SOURCE_DIR}/ui/layout_metrics.h" kLayoutStandInFaces)
header_constant(title "${SOURCE_DIR}/ui/window_texts.h" kApplicationTitle)
# What stops the page where none of its scripts can ask the engine, with the full stop that
# the error report ends a message with (ui::ErrorReportText).
foreach(name OpenedFromDisk PageNotLoaded)
  header_constant(start_${name} "${SOURCE_DIR}/web/start_texts.h" k${name}Error)
  html_escape(start_${name} "${start_${name}}.")
endforeach()
header_constant(folder_hint "${SOURCE_DIR}/web/start_texts.h" kDropHint)

set(main_html "")
set(html "")
set(css "")
foreach(form IN LISTS forms)
  string(REPLACE "|" ";" form "${form}")
  list(GET form 0 ui_file)
  list(GET form 1 frame)
  list(GET form 2 icon)
  list(GET form 3 memo)
  set(memo_name "")
  set(memo_text "")
  if(memo MATCHES "^([^=]+)=(.+)$")
    set(memo_name "${CMAKE_MATCH_1}")
    resource_text(memo_text "${resources}/${CMAKE_MATCH_2}")
  endif()
  window_markup(window_html window_css "${resources}/${ui_file}" ${ppi} "${face}" "${stand_ins}"
                "${frame}" "${icon}" "${title}" "${memo_name}" "${memo_text}")
  # The main window is the one with the icon; the others open over it.
  if(icon STREQUAL "icon")
    string(APPEND main_html "${window_html}")
  else()
    string(APPEND html "${window_html}")
  endif()
  string(APPEND css "${window_css}")
endforeach()

html_escape(title_html "${title}")
html_escape(hint_html "${folder_hint}")
file(READ "${page_dir}/index.html.in" page)
string(REPLACE "@TITLE@" "${title_html}" page "${page}")
string(REPLACE "@FOLDER_HINT@" "${hint_html}" page "${page}")
string(REPLACE "@OPENED_FROM_DISK@" "${start_OpenedFromDisk}" page "${page}")
string(REPLACE "@PAGE_NOT_LOADED@" "${start_PageNotLoaded}" page "${page}")
string(REPLACE "@MAIN_WINDOW@" "${main_html}" page "${page}")
string(REPLACE "@WINDOWS@" "${html}" page "${page}")
file(WRITE "${SITE_DIR}/index.html" "${page}")

font_css(fonts_css "${face}" "${stand_ins}")
file(WRITE "${SITE_DIR}/windows.css"
     "/* Made by web/page/write_page.cmake from the windows' .ui files: edit those. */\n"
     "${fonts_css}${css}")

# The page's own files, and the glyphs the desktop buttons show, in the same pictures.
# The installed app is named as the program's windows name it.
string(REPLACE "\\" "\\\\" title_json "${title}")
string(REPLACE "\"" "\\\"" title_json "${title_json}")
file(READ "${page_dir}/manifest.webmanifest.in" manifest)
string(REPLACE "@TITLE@" "${title_json}" manifest "${manifest}")
file(WRITE "${SITE_DIR}/manifest.webmanifest" "${manifest}")
foreach(name page.css main.js windows.js offline.js opened_items.js start_failure.js)
  configure_file("${page_dir}/${name}" "${SITE_DIR}/${name}" COPYONLY)
endforeach()
configure_file("${SOURCE_DIR}/web/headers.json" "${SITE_DIR}/headers.json" COPYONLY)
headers_file(headers "${SOURCE_DIR}/web/headers.json")
file(WRITE "${SITE_DIR}/_headers" "${headers}")
foreach(weight Regular Bold)
  configure_file("/usr/share/fonts/truetype/liberation/LiberationSansNarrow-${weight}.ttf"
                 "${SITE_DIR}/fonts/LiberationSansNarrow-${weight}.ttf" COPYONLY)
endforeach()
configure_file("/usr/share/doc/fonts-liberation/copyright" "${SITE_DIR}/fonts/LICENSE" COPYONLY)
file(GLOB icons "${resources}/icons/*.png" "${resources}/icons/*.svg" "${page_dir}/icons/*.svg")
foreach(icon IN LISTS icons)
  get_filename_component(name "${icon}" NAME)
  configure_file("${icon}" "${SITE_DIR}/icons/${name}" COPYONLY)
endforeach()
file(GLOB glyphs "${resources}/glyphs/*.xpm")
foreach(glyph IN LISTS glyphs)
  get_filename_component(name "${glyph}" NAME_WE)
  xpm_svg(svg "${glyph}")
  file(WRITE "${SITE_DIR}/icons/glyph-${name}.svg" "${svg}")
endforeach()
