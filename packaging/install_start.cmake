# SPDX-License-Identifier: MIT
# Runs first when installing, before anything is put down.
#
# Every file the install copies out of the build (TOLVENAR_BUILT_FILES, from
# TOLVENAR_BUILT_LIST) must be there; if one is not, the install stops here,
# having installed nothing, and says how to build it.
#
# Then the install manifest is written as the install goes, one line as each
# file is put down, and not only at the end: an install that fails halfway
# (a full disk, a file where a folder belongs) leaves a manifest of what it
# did put down, and the uninstall target takes that away again.
include("${TOLVENAR_BUILT_LIST}")
set(missing "")
foreach(file ${TOLVENAR_BUILT_FILES})
  if(NOT EXISTS "${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "Nothing was installed: the build has not made\n  ${missing}\n"
    "Build it first, as the user who configured the build (not with sudo):\n"
    "  cmake --build ${TOLVENAR_BUILD_DIR}\n"
    "(./run.sh builds all that installing needs), then install again.")
endif()

if(CMAKE_INSTALL_COMPONENT)
  set(TOLVENAR_MANIFEST "${TOLVENAR_BUILD_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(TOLVENAR_MANIFEST "${TOLVENAR_BUILD_DIR}/install_manifest.txt")
endif()
# The same text CMake writes at the end: one path per line, without DESTDIR.
function(tolvenar_note_installed variable access value)
  if(access STREQUAL "MODIFIED_ACCESS")
    string(REPLACE ";" "\n" lines "${value}")
    file(WRITE "${TOLVENAR_MANIFEST}" "${lines}")
  endif()
endfunction()
file(WRITE "${TOLVENAR_MANIFEST}" "")
variable_watch(CMAKE_INSTALL_MANIFEST_FILES tolvenar_note_installed)
