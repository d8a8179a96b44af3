# SPDX-License-Identifier: MIT
# Reads resource_list.h, the one list of the pictures and sounds, into
#   TOLVENAR_RESOURCE_IDS          every resource id, in order
#   TOLVENAR_RESOURCE_FILE_<id>    its file under resources/
#   TOLVENAR_RESOURCE_KIND_<id>    PICTURE or WAVE
#   TOLVENAR_PICTURE_COUNT         how many pictures there are
set(_list "${CMAKE_CURRENT_LIST_DIR}/resource_list.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_list}")
file(STRINGS "${_list}" _rows REGEX "^TOLVENAR_(PICTURE|WAVE)\\(")
set(TOLVENAR_RESOURCE_IDS "")
set(TOLVENAR_PICTURE_COUNT 0)
foreach(_row ${_rows})
  if(NOT _row MATCHES "^TOLVENAR_(PICTURE|WAVE)\\(([0-9]+), *[A-Z0-9_]+, *\"([^\"]+)\"")
    message(FATAL_ERROR "resource_list.h: cannot read the line: ${_row}")
  endif()
  set(_id ${CMAKE_MATCH_2})
  list(APPEND TOLVENAR_RESOURCE_IDS ${_id})
  set(TOLVENAR_RESOURCE_KIND_${_id} ${CMAKE_MATCH_1})
  set(TOLVENAR_RESOURCE_FILE_${_id} ${CMAKE_MATCH_3})
  if(CMAKE_MATCH_1 STREQUAL "PICTURE")
    math(EXPR TOLVENAR_PICTURE_COUNT "${TOLVENAR_PICTURE_COUNT} + 1")
  endif()
endforeach()
