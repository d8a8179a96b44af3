# SPDX-License-Identifier: MIT
# Writes one resource file as a C++ array:
#   cmake -DIN=file -DOUT=out.cpp -DID=101 -P embed.cmake
# A string literal of \x escapes compiles many times faster than a list of numbers.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" body "${hex}")
file(WRITE "${OUT}" "// Generated from ${IN}.
#include <cstddef>
extern const unsigned char tolvenar_res_${ID}[];
extern const size_t tolvenar_res_${ID}_size;
alignas(16) const unsigned char tolvenar_res_${ID}[] = \"${body}\";
const size_t tolvenar_res_${ID}_size = ${size};
")
