# SPDX-License-Identifier: MIT
# Runs first when installing: notes which of the folders in TOLVENAR_FOLDERS
# (and their parents) do not exist yet, and so will be made by this install,
# beside the install manifest for the uninstall target. Paths are kept
# without DESTDIR, as in the manifest, and DESTDIR is noted on its own.
# Folders noted by an earlier install to the same place are kept.
set(destdir "$ENV{DESTDIR}")
set(made "")
foreach(folder ${TOLVENAR_FOLDERS})
  if(IS_ABSOLUTE "${folder}")
    set(path "${folder}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH path)
  while(NOT EXISTS "${destdir}${path}")
    list(APPEND made "${path}")
    cmake_path(GET path PARENT_PATH parent)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
endforeach()

if(CMAKE_INSTALL_COMPONENT)
  set(record "${TOLVENAR_RECORD_DIR}/install_folders_${CMAKE_INSTALL_COMPONENT}.cmake")
else()
  set(record "${TOLVENAR_RECORD_DIR}/install_folders.cmake")
endif()
if(EXISTS "${record}")
  include("${record}")
  if(TOLVENAR_INSTALLED_DESTDIR STREQUAL destdir AND TOLVENAR_INSTALLED_PREFIX STREQUAL CMAKE_INSTALL_PREFIX)
    list(APPEND made ${TOLVENAR_MADE_FOLDERS})
  endif()
endif()
list(REMOVE_DUPLICATES made)
file(WRITE "${record}"
  "set(TOLVENAR_INSTALLED_DESTDIR \"${destdir}\")\n"
  "set(TOLVENAR_INSTALLED_PREFIX \"${CMAKE_INSTALL_PREFIX}\")\n"
  "set(TOLVENAR_MADE_FOLDERS \"${made}\")\n")
