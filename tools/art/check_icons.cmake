# SPDX-License-Identifier: MIT
# Runs the icon generator into a scratch folder and checks that it writes
# exactly the committed icons, byte for byte.
#   cmake -DTOOL=... -DEXPECTED=resources/icons -DOUT=scratch -P check_icons.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvenar-icon failed: ${rc}")
endif()
file(GLOB written RELATIVE "${OUT}" "${OUT}/*")
file(GLOB committed RELATIVE "${EXPECTED}" "${EXPECTED}/tolvenar*")
list(SORT written)
list(SORT committed)
set(wanted tolvenar-128.png tolvenar-16.png tolvenar-24.png tolvenar-256.png tolvenar-32.png tolvenar-48.png
    tolvenar-64.png tolvenar.ico tolvenar.svg)
if(NOT written STREQUAL wanted)
  message(FATAL_ERROR "tolvenar-icon wrote: ${written}\nexpected: ${wanted}")
endif()
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "written: ${written}\ncommitted: ${committed}")
endif()
foreach(f ${written})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${f}" "${EXPECTED}/${f}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${f} differs from the committed one: run tolvenar-icon resources/icons")
  endif()
endforeach()
