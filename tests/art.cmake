# SPDX-License-Identifier: MIT
# The pictures built into the game, and the generator that draws them.
add_executable(art_test "${CMAKE_CURRENT_LIST_DIR}/art_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/art_raster_test.cpp")
target_link_libraries(art_test PRIVATE tolvenar_draw tolvenar_art_raster GTest::gtest_main)
gtest_discover_tests(art_test)

include("${PROJECT_SOURCE_DIR}/resources/resource_list.cmake")
add_test(NAME art_export_matches_committed_bitmaps
  COMMAND "${CMAKE_COMMAND}" "-DTOOL=$<TARGET_FILE:tolvenar-art>"
          "-DEXPECTED=${PROJECT_SOURCE_DIR}/resources/bitmaps"
          "-DOUT=${CMAKE_CURRENT_BINARY_DIR}/art-export"
          "-DCOUNT=${TOLVENAR_PICTURE_COUNT}"
          -P "${PROJECT_SOURCE_DIR}/tools/art/check_export.cmake")

# The browser build's pictures: PNGs made by resources/bmp_to_png.py, checked
# pixel for pixel against the bitmaps.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(png_dir "${CMAKE_CURRENT_BINARY_DIR}/picture-png")
set(pngs "")
foreach(id ${TOLVENAR_RESOURCE_IDS})
  if(TOLVENAR_RESOURCE_KIND_${id} STREQUAL "PICTURE")
    set(bmp "${PROJECT_SOURCE_DIR}/resources/${TOLVENAR_RESOURCE_FILE_${id}}")
    add_custom_command(OUTPUT "${png_dir}/${id}.png"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${png_dir}"
      COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/resources/bmp_to_png.py" "${bmp}" "${png_dir}/${id}.png"
      DEPENDS "${bmp}" "${PROJECT_SOURCE_DIR}/resources/bmp_to_png.py"
      VERBATIM)
    list(APPEND pngs "${png_dir}/${id}.png")
  endif()
endforeach()
add_custom_target(picture_pngs DEPENDS ${pngs})
add_executable(picture_png_test "${CMAKE_CURRENT_LIST_DIR}/picture_png_test.cpp")
target_compile_definitions(picture_png_test PRIVATE "TOLVENAR_PNG_DIR=\"${png_dir}\"")
target_link_libraries(picture_png_test PRIVATE tolvenar_draw GTest::gtest_main)
add_dependencies(picture_png_test picture_pngs)
gtest_discover_tests(picture_png_test)
