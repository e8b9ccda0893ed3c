# pcm_add_windows_resources(TARGET RCFILE): on Windows builds, compiles RCFILE (the icon, the
# manifest and the version resource of packaging/windows/) into TARGET; elsewhere does nothing.
# Include this file once from the top-level CMakeLists.txt, after project(): the RC language is
# enabled in the directory that includes it and seen by all below.
if(WIN32)
  enable_language(RC)
endif()
set(PCM_RESOURCES_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# What the version resource says, from the one place each comes from: project()'s VERSION and
# LICENSE's copyright line.
function(pcm_write_resource_info output)
  set(tweak "${PROJECT_VERSION_TWEAK}")
  if(NOT tweak MATCHES "^[0-9]+$")
    set(tweak 0)
  endif()
  set(PCM_RC_NUMBERS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${tweak}")
  file(STRINGS ${PCM_RESOURCES_ROOT}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright)
    message(FATAL_ERROR "LICENSE has no line that starts with \"Copyright \"")
  endif()
  # A double quote inside an RC string is written twice.
  string(REPLACE "\"" "\"\"" PCM_RC_COPYRIGHT "${copyright}")
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT
"// Written by cmake/windows_resources.cmake: do not edit.
#define PCM_VERSION_NUMBERS @PCM_RC_NUMBERS@
#define PCM_VERSION_STRING \"@PROJECT_VERSION@\"
#define PCM_COPYRIGHT \"@PCM_RC_COPYRIGHT@\"
")
endfunction()

function(pcm_add_windows_resources target rcfile)
  if(NOT WIN32)
    return()
  endif()
  get_filename_component(rcfile ${rcfile} ABSOLUTE)
  get_filename_component(rcdir ${rcfile} DIRECTORY)
  set(infodir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  pcm_write_resource_info(${infodir}/pcm_resource_info.h)
  target_sources(${target} PRIVATE ${rcfile})
  # windres opens the files that the .rc names relative to where it runs (the build folder) and
  # then along the include path: the .rc's own folder first, as its relative paths mean.
  target_include_directories(${target} PRIVATE
                             $<$<COMPILE_LANGUAGE:RC>:${rcdir}> $<$<COMPILE_LANGUAGE:RC>:${infodir}>)
  # The resources embed these files, which CMake's scan of the .rc does not find.
  file(GLOB embedded ${rcdir}/*.manifest ${rcdir}/*.rc2)
  set_property(SOURCE ${rcfile} APPEND PROPERTY OBJECT_DEPENDS
               ${embedded} ${PCM_RESOURCES_ROOT}/resources/icons/pcmconvert.ico
               ${infodir}/pcm_resource_info.h)
endfunction()
