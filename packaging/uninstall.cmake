# SPDX-License-Identifier: MIT
# Removes the files listed in MANIFEST (written by the last install from this
# build tree), then the folders that install made (FOLDER_RECORD), deepest
# first, each only if it is empty, and last the two records. DESTDIR must be what it was for the
# install: the Debian package is built by an install into a staging folder,
# and its manifest must not lead to the system's own files.
if(NOT EXISTS "${MANIFEST}" OR NOT EXISTS "${FOLDER_RECORD}")
  message(FATAL_ERROR "Nothing to uninstall: no record of an install from this build folder "
    "(${MANIFEST} and ${FOLDER_RECORD} are written by cmake --install and removed by uninstalling)")
endif()
set(destdir "$ENV{DESTDIR}")
include("${FOLDER_RECORD}")
if(NOT TOLVENAR_INSTALLED_DESTDIR STREQUAL destdir)
  message(FATAL_ERROR "The last install from this build folder went to DESTDIR='${TOLVENAR_INSTALLED_DESTDIR}' "
    "(building the Debian package does that), not DESTDIR='${destdir}'; nothing was removed. "
    "Install again, or set DESTDIR to match.")
endif()

file(STRINGS "${MANIFEST}" files)
set(removed 0)
foreach(file ${files})
  set(path "${destdir}${file}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}")
      message(FATAL_ERROR "Cannot remove ${path}")
    endif()
    math(EXPR removed "${removed} + 1")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()

# A folder sorts before what is in it, so the reversed order is deepest first.
set(folders ${TOLVENAR_MADE_FOLDERS})
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
  set(path "${destdir}${folder}")
  if(IS_DIRECTORY "${path}")
    file(GLOB left LIST_DIRECTORIES true "${path}/*" "${path}/.*")
    if(left STREQUAL "")
      message(STATUS "Removing the folder ${path}")
      file(REMOVE_RECURSE "${path}")
    endif()
  endif()
endforeach()
file(REMOVE "${FOLDER_RECORD}" "${MANIFEST}")
message(STATUS "Uninstalled ${removed} files; the players' high scores are kept")
