# SPDX-License-Identifier: MIT
# The game's own tests: the timer table, the clock and the responder, the
# score store and its keeper, and the game played in-process and through
# tolvenar-headless.
add_executable(tolvenar_game_tests
  clock_test.cpp
  controls_test.cpp
  driver_test.cpp
  input_test.cpp
  language_test.cpp
  play_test.cpp
  score_keeper_test.cpp
  score_store_test.cpp
  timers_test.cpp
)
target_include_directories(tolvenar_game_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(tolvenar_game_tests PRIVATE TOLVENAR_HEADLESS="$<TARGET_FILE:tolvenar-headless>")
target_link_libraries(tolvenar_game_tests PRIVATE tolvenar_headless_backend tolvenar_score_keeper GTest::gtest_main)
add_dependencies(tolvenar_game_tests tolvenar-headless)
gtest_discover_tests(tolvenar_game_tests DISCOVERY_TIMEOUT 60)

# Long randomised play in-process (label "soak"): every invariant after each
# of 300,000 ticks, the shortcut frames against whole ones, no allocation.
add_executable(tolvenar_soak_tests game_inprocess_test.cpp)
target_include_directories(tolvenar_soak_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(tolvenar_soak_tests PRIVATE TOLVENAR_HEADLESS="$<TARGET_FILE:tolvenar-headless>")
target_link_libraries(tolvenar_soak_tests PRIVATE tolvenar_headless_backend GTest::gtest_main)
gtest_discover_tests(tolvenar_soak_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS soak)

# Not a test: run it by hand, and under callgrind for instruction counts
# (tests/bench/callgrind.sh). Its present step is the desktop program's.
if(TARGET tolvenar_desktop_logic)
  add_executable(tolvenar_game_bench game_bench.cpp)
  target_link_libraries(tolvenar_game_bench PRIVATE tolvenar_headless_backend tolvenar_desktop_logic benchmark::benchmark)
endif()
