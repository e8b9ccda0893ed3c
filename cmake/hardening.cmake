# Debian's hardening flags (fortify, stack protector, relro, now, PIE) for native release builds,
# taken from dpkg-buildflags so that they follow what Debian's own packages get, and on x86-64
# control-flow protection. The release build keeps its -O3 (the decode is vectorised only there)
# and adds no -g: the package is stripped. Never for the Windows cross builds or the sanitised
# Debug build.
include(CMakeDependentOption)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
cmake_dependent_option(PCM_HARDENING "Build with Debian's hardening flags" ON
  "NOT CMAKE_CROSSCOMPILING;NOT PCM_SANITIZE;CMAKE_BUILD_TYPE STREQUAL Release;DPKG_BUILDFLAGS"
  OFF)

if(PCM_HARDENING)
  # pcm_buildflags(VAR NAME): dpkg-buildflags' NAME as a list, without its optimisation level
  # and debug info. Run from the source root, its file-prefix map makes __FILE__ relative there.
  function(pcm_buildflags var name)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${name}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-O[0-9sgz]?$|^-g[0-9]?$")
    set(${var} ${flags} PARENT_SCOPE)
  endfunction()

  pcm_buildflags(cppflags CPPFLAGS)
  pcm_buildflags(cxxflags CXXFLAGS)
  pcm_buildflags(ldflags LDFLAGS)
  # Indirect branch tracking and shadow stacks (IBT, SHSTK) in each of our objects, which Debian
  # 12's dpkg-buildflags does not give yet. The programs do not carry the note, as the linker
  # keeps it only when every object has it and Debian's C start files do not; forcing it with
  # -z ibt -z shstk would claim a protection that their start-up code lacks.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    list(APPEND cxxflags -fcf-protection=full)
  endif()
  add_compile_options(${cppflags} ${cxxflags})
  add_link_options(${ldflags})

  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  string(REPLACE ";" " " shown "${cppflags};${cxxflags};${ldflags}")
  message(STATUS "Hardening: ${shown} -fPIE -pie")
endif()
