# cmake -DMARKUP=page_markup.cmake -DWORK=dir -P page_markup_test.cmake
# What the page's build makes beside its windows (tools/layoutc tests those): the glyphs as
# SVG and the static host's header file.
cmake_minimum_required(VERSION 3.20)
include("${MARKUP}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what} is [${actual}], not [${expected}]")
  endif()
endfunction()

function(expect_in what text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${what} lacks [${part}]:\n${text}")
  endif()
endfunction()

# A glyph: runs of a colour as rectangles, transparency as nothing.
file(WRITE "${WORK}/probe.xpm" "/* XPM */\nstatic const char *probe_xpm[] = {\n\"3 2 2 1\",\n"
     "\"  c None\",\n\"r c #FF0000\",\n\"rr \",\n\" r \"\n};\n")
xpm_svg(svg "${WORK}/probe.xpm")
string(REGEX MATCHALL "<rect [^>]*>" rects "${svg}")
expect("the glyph's rectangles" "${rects}"
       "<rect x=\"0\" y=\"0\" width=\"2\" height=\"1\" fill=\"#FF0000\"/>;<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#FF0000\"/>")

# The static host's header file.
file(WRITE "${WORK}/headers.json" "{\"X-B\": \"b; 'c'\", \"X-A\": \"a\"}")
headers_file(headers "${WORK}/headers.json")
expect_in("_headers" "${headers}" "/*\n")
expect_in("_headers" "${headers}" "\n  X-B: b; 'c'\n")
expect_in("_headers" "${headers}" "\n  X-A: a\n")
