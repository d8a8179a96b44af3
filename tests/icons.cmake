# SPDX-License-Identifier: MIT
# The application icon: the generator's output is committed, and the .ico
# must carry the very pixels of the PNGs.
add_executable(icons_test "${CMAKE_CURRENT_LIST_DIR}/icons_test.cpp")
target_link_libraries(icons_test PRIVATE PkgConfig::LIBPNG GTest::gtest_main)
target_compile_definitions(icons_test PRIVATE "ICON_DIR=\"${PROJECT_SOURCE_DIR}/resources/icons\"")
gtest_discover_tests(icons_test)

add_test(NAME icon_export_matches_committed_icons
  COMMAND "${CMAKE_COMMAND}" "-DTOOL=$<TARGET_FILE:tolvenar-icon>"
          "-DEXPECTED=${PROJECT_SOURCE_DIR}/resources/icons"
          "-DOUT=${CMAKE_CURRENT_BINARY_DIR}/icon-export"
          -P "${PROJECT_SOURCE_DIR}/tools/art/check_icons.cmake")
