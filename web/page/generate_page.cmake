# include(web/page/generate_page.cmake), then pcm_generate_page(SITE_DIR): the build writes the
# page into SITE_DIR: its windows from the .ui files (write_page.cmake) whenever a layout, a
# text or the page's own files change, and then, after every other target of the directory
# that calls it, the service worker with the list and hash of the whole site
# (stamp_worker.cmake), so that a new build of any part replaces what browsers keep offline.
set(_pcm_page_dir "${CMAKE_CURRENT_LIST_DIR}")

function(pcm_generate_page site_dir)
  get_filename_component(root "${_pcm_page_dir}/../.." ABSOLUTE)
  include("${root}/cmake/layoutc.cmake")
  file(GLOB page_sources CONFIGURE_DEPENDS "${_pcm_page_dir}/*" "${_pcm_page_dir}/icons/*")
  file(GLOB layouts CONFIGURE_DEPENDS "${root}/resources/*.ui")
  file(GLOB pictures CONFIGURE_DEPENDS "${root}/resources/glyphs/*" "${root}/resources/icons/*")
  set(fonts /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf
            /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf
            /usr/share/doc/fonts-liberation/copyright)
  set(copies page.css main.js windows.js offline.js opened_items.js start_failure.js
             manifest.webmanifest
             headers.json _headers fonts/LiberationSansNarrow-Regular.ttf
             fonts/LiberationSansNarrow-Bold.ttf fonts/LICENSE)
  list(TRANSFORM copies PREPEND "${site_dir}/")
  add_custom_command(
    OUTPUT "${site_dir}/index.html" "${site_dir}/windows.css"
    BYPRODUCTS ${copies}
    COMMAND "${CMAKE_COMMAND}" "-DPYTHON=${Python3_EXECUTABLE}" "-DSOURCE_DIR=${root}"
            "-DSITE_DIR=${site_dir}" -P "${_pcm_page_dir}/write_page.cmake"
    DEPENDS ${page_sources} ${layouts} ${pictures} ${fonts} ${PCM_LAYOUTC_SOURCES}
            "${root}/resources/about.txt" "${root}/resources/file_list.txt"
            "${root}/ui/layout_metrics.def" "${root}/ui/window_texts.def"
            "${root}/web/start_texts.def" "${root}/web/headers.json"
    COMMENT "Writing the page's windows from their layouts"
    VERBATIM)
  add_custom_target(pcm_page ALL DEPENDS "${site_dir}/index.html" "${site_dir}/windows.css")

  # Runs at every build and rewrites the worker only when the site changed.
  add_custom_target(pcm_page_worker ALL
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" "-DSITE_DIR=${site_dir}"
            -P "${_pcm_page_dir}/stamp_worker.cmake"
    BYPRODUCTS "${site_dir}/service_worker.js"
    COMMENT "Listing the site for its service worker"
    VERBATIM)
  add_dependencies(pcm_page_worker pcm_page)
  cmake_language(DEFER CALL _pcm_page_worker_last)
endfunction()

# The worker hashes what the other targets put into the site: it comes after all of them that
# the build makes (one left out of it stays out).
function(_pcm_page_worker_last)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT target STREQUAL "pcm_page_worker" AND NOT type STREQUAL "INTERFACE_LIBRARY"
       AND NOT excluded)
      add_dependencies(pcm_page_worker ${target})
    endif()
  endforeach()
endfunction()
