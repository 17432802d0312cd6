# SPDX-License-Identifier: MIT
# Turns one file into a C++ array: -DIN=file -DVAR=name -DOUT=file.cpp
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" hex "${hex}")
file(WRITE "${OUT}" "// Generated at build time from ${IN}.\nextern const unsigned char ${VAR}[] = {\n${hex}0};\nextern const unsigned long ${VAR}Size = ${bytes};\n")
