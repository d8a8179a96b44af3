# SPDX-License-Identifier: MIT
# The software canvas, text and PNG frames; the runs without fonts; and the blit
# benchmark with its pixel check.
add_executable(tolvenar_canvas_tests canvas_test.cpp)
target_link_libraries(tolvenar_canvas_tests PRIVATE tolvenar_draw PkgConfig::LIBPNG GTest::gtest_main)
gtest_discover_tests(tolvenar_canvas_tests DISCOVERY_TIMEOUT 60)

# fontconfig with a configuration that lists no font directories at all.
set(no_font_config "${CMAKE_CURRENT_BINARY_DIR}/no-fonts.conf")
file(WRITE "${no_font_config}"
  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n")
add_executable(tolvenar_canvas_nofont_test canvas_nofont_test.cpp)
target_link_libraries(tolvenar_canvas_nofont_test PRIVATE tolvenar_draw)
add_test(NAME canvas.TextWithoutAnyFont COMMAND tolvenar_canvas_nofont_test)
set_tests_properties(canvas.TextWithoutAnyFont PROPERTIES ENVIRONMENT "FONTCONFIG_FILE=${no_font_config}")

# The game's frame without a Korean font: fontconfig offers DejaVu alone, with
# the system's usual rules (so "sans-serif" is DejaVu Sans, as on a desktop).
set(dejavu_dir /usr/share/fonts/truetype/dejavu)
set(dejavu_only_config "${CMAKE_CURRENT_BINARY_DIR}/dejavu-only.conf")
file(WRITE "${dejavu_only_config}"
  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
  "  <dir>${dejavu_dir}</dir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
add_executable(tolvenar_canvas_font_tests canvas_fonts_test.cpp)
target_include_directories(tolvenar_canvas_font_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(tolvenar_canvas_font_tests PRIVATE TOLVENAR_HEADLESS="$<TARGET_FILE:tolvenar-headless>"
  TOLVENAR_DEJAVU_DIR="${dejavu_dir}" TOLVENAR_DEJAVU_ONLY_CONFIG="${dejavu_only_config}"
  TOLVENAR_NO_FONT_CONFIG="${no_font_config}")
target_link_libraries(tolvenar_canvas_font_tests PRIVATE PkgConfig::LIBPNG GTest::gtest_main)
add_dependencies(tolvenar_canvas_font_tests tolvenar-headless)
gtest_discover_tests(tolvenar_canvas_font_tests DISCOVERY_TIMEOUT 60)

# Our blitter against SDL2's RLE colour-key blit and a memcpy floor; run it
# by hand for timings, or under callgrind with --count=WAY (see its header).
# The pixel check that all three agree is a test.
# Beside them, the game's real frame with the same objects and its present step.
if(TARGET tolvenar_desktop_logic)
  find_package(SDL2 CONFIG REQUIRED)
  add_executable(tolvenar_blit_bench bench/blit_bench.cpp)
  target_link_libraries(tolvenar_blit_bench PRIVATE tolvenar_headless_backend tolvenar_desktop_logic
    SDL2::SDL2 benchmark::benchmark)
  add_test(NAME canvas.BlitterMatchesSdlAndTheCopy COMMAND tolvenar_blit_bench --check)
endif()

# The driver's frame, sprite and wave exports.
add_executable(tolvenar_canvas_commands_tests canvas_commands_test.cpp)
target_link_libraries(tolvenar_canvas_commands_tests PRIVATE tolvenar_headless_backend PkgConfig::LIBPNG GTest::gtest_main)
gtest_discover_tests(tolvenar_canvas_commands_tests DISCOVERY_TIMEOUT 60)
