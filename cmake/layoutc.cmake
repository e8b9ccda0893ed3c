# The windows' layout compiler (tools/layoutc), for the rules that make a front-end's windows
# from the .ui files: Python3_EXECUTABLE runs it, and PCM_LAYOUTC_SOURCES is what a rule that
# runs it depends on. A Python script on the standard library, so that it runs on the
# build machine whatever the target (MinGW, WebAssembly).
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
set(PCM_LAYOUTC_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools/layoutc)
cmake_path(NORMAL_PATH PCM_LAYOUTC_DIR)
file(GLOB PCM_LAYOUTC_SOURCES CONFIGURE_DEPENDS ${PCM_LAYOUTC_DIR}/*.py)
