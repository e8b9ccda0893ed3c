# cmake -DHEADER=... -DLICENSE=... -DOUTPUT=... -P make_copyright.cmake
# Writes the package's machine-readable copyright file: the header with the holders from
# LICENSE's "Copyright (c)" lines, then LICENSE's text as the License paragraph (each line
# indented one space, blank lines as " ."), so that the licence text lives in LICENSE alone.
file(READ "${LICENSE}" text)
string(REGEX MATCH "^(Copyright \\(c\\) [^\n]+\n)+" holders "${text}")
if(NOT holders)
  message(FATAL_ERROR "${LICENSE} does not begin with a 'Copyright (c)' line")
endif()
string(LENGTH "${holders}" skip)
string(SUBSTRING "${text}" ${skip} -1 body)
string(STRIP "${body}" body)
string(STRIP "${holders}" holders)
string(REPLACE "Copyright (c) " "" holders "${holders}")
string(REPLACE "\n" "\n " COPYRIGHT "${holders}")

string(REPLACE "\n" "\n " body " ${body}")
# A line of one space is a blank line of the text; run twice so that neighbours both change.
string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
string(REGEX REPLACE " +\n" "\n" body "${body}")

file(READ "${HEADER}" header)
string(CONFIGURE "${header}" header @ONLY)
file(WRITE "${OUTPUT}" "${header}${body}\n")
