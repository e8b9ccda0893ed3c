# cmake -DPYTHON=python3 -DSOURCE_DIR=root -DSITE_DIR=site -P write_page.cmake
# Writes the page's windows from the same Qt Designer layouts the desktop editions are made from
# (index.html and windows.css, by tools/layoutc), and copies the page's own files, fonts and
# icons into the site.
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/page_markup.cmake")

foreach(var PYTHON SOURCE_DIR SITE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_page.cmake needs -D${var}=...")
  endif()
endforeach()
set(page_dir "${CMAKE_CURRENT_LIST_DIR}")
set(resources "${SOURCE_DIR}/resources")

# The windows, the texts around them and the manifest, by the layout compiler.
execute_process(
  COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/layoutc/layoutc.py" page "${SOURCE_DIR}" "${SITE_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the page's windows were not made from their layouts")
endif()

# The page's own files, and the glyphs the desktop buttons show, in the same pictures.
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
