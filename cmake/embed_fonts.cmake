# SPDX-License-Identifier: MIT
# Turns the two font files into C++ arrays. The console font comes gzipped.
include(${CMAKE_CURRENT_LIST_DIR}/embed_array.cmake)
execute_process(COMMAND gzip -dc "${CONSOLE}" OUTPUT_FILE "${OUT}.psf" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${CONSOLE}")
endif()
embed_array("${HERSHEY}" TriplexFontProc a)
embed_array("${OUT}.psf" kConsoleFontImage b)
file(WRITE "${OUT}" "// Generated at build time from the packaged font files.\n${a}${b}")
