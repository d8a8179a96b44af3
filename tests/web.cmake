# SPDX-License-Identifier: MIT
# The shared pieces the browser build stands on, tested natively: the
# driver's number text made without std::to_chars, the score kept as text,
# and the glyph atlas. The browser tests themselves run from tests/web/run.sh.
add_executable(tolvenar_web_shared_tests
  web/glyph_atlas_test.cpp
  web/number_text_test.cpp
  web/score_text_test.cpp
)
target_compile_definitions(tolvenar_web_shared_tests PRIVATE
  TOLVENAR_GLYPH_ATLAS_FILE="${TOLVENAR_GLYPH_ATLAS_FILE}")
target_link_libraries(tolvenar_web_shared_tests PRIVATE tolvenar_core tolvenar_headless_backend tolvenar_atlas_format GTest::gtest_main)
add_dependencies(tolvenar_web_shared_tests tolvenar_glyph_atlas)
gtest_discover_tests(tolvenar_web_shared_tests DISCOVERY_TIMEOUT 60)

# tools/build-web.sh's build folders, absolute and relative, with stand-ins
# for cmake and emcmake: no browser build is made.
add_test(NAME web_build_args COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/web/build_web_args.sh")
