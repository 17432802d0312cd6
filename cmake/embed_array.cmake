# SPDX-License-Identifier: MIT
# A file as a C++ array VAR[] with its length in VARSize. Included for
# embed_array(); run with -P (FILE, VAR, OUT) it writes one such array.
function(embed_array file var out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR bytes "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" hex "${hex}")
  set(${out} "extern const unsigned char ${var}[] = {\n${hex}0};\nextern const unsigned long ${var}Size = ${bytes};\n" PARENT_SCOPE)
endfunction()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  embed_array("${FILE}" "${VAR}" text)
  file(WRITE "${OUT}" "// Generated at build time from ${FILE}.\n${text}")
endif()
