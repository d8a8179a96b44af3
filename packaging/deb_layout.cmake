# SPDX-License-Identifier: MIT
# Runs in CPack once the install has filled its staging folder, before the
# Debian package is made of it. Debian keeps games' programs in /usr/games,
# so the two programs move there from bin (the game finds its music at
# ../share/tolvenar from either), and, as dh_strip does, they lose the
# compiler's .comment and .note sections.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${usr}/games")
foreach(program ${CPACK_TOLVENAR_PROGRAMS})
  set(path "${usr}/games/${program}")
  file(RENAME "${usr}/${CPACK_TOLVENAR_BINDIR}/${program}" "${path}")
  execute_process(COMMAND "${CPACK_TOLVENAR_STRIP}" --remove-section=.comment --remove-section=.note "${path}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_TOLVENAR_STRIP} could not strip ${path}")
  endif()
endforeach()
file(GLOB left "${usr}/${CPACK_TOLVENAR_BINDIR}/*")
if(left)
  message(FATAL_ERROR "Not moved to /usr/games: ${left}")
endif()
file(REMOVE_RECURSE "${usr}/${CPACK_TOLVENAR_BINDIR}")
