# SPDX-License-Identifier: MIT
# The hall-of-fame server (board/): unit tests of tickets, names, the
# verification and the storage, then end-to-end runs of the real server on
# SQLite and on a throwaway PostgreSQL cluster.
if(NOT TOLVENAR_BOARD_BUILT)
  return()
endif()

set(board_tests "${PROJECT_SOURCE_DIR}/board/tests")
add_executable(tolvenar_board_tests
  "${board_tests}/challenge_test.cpp"
  "${board_tests}/store_test.cpp"
  "${board_tests}/tickets_names_test.cpp"
  "${board_tests}/verify_test.cpp")
if(TOLVENAR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # As for the replay tests: GCC 12 warns inside libstdc++'s <regex>.
  set_source_files_properties("${board_tests}/verify_test.cpp" PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
target_compile_definitions(tolvenar_board_tests PRIVATE
  TOLVENAR_GOLDEN_REPLAYS="${CMAKE_CURRENT_SOURCE_DIR}/replays"
  TOLVENAR_HEADLESS="$<TARGET_FILE:tolvenar-headless>")
add_dependencies(tolvenar_board_tests tolvenar-headless)
target_include_directories(tolvenar_board_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")  # test_files.h
target_link_libraries(tolvenar_board_tests PRIVATE tolvenar_board_lib tolvenar_headless_backend GTest::gtest_main)
gtest_discover_tests(tolvenar_board_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS board)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME board.e2e_sqlite
  COMMAND Python3::Interpreter "${board_tests}/e2e_sqlite.py" $<TARGET_FILE:tolvenar-board> $<TARGET_FILE:tolvenar-headless>)
# (Up to about three minutes beside the other slow tests, and it may first
# wait up to four for the clock's next hour, so that the allowance it checks
# is counted in one.)
set_tests_properties(board.e2e_sqlite PROPERTIES LABELS "board;e2e;slow" TIMEOUT 600)
# Starts its own PostgreSQL cluster in a temporary folder (as the postgres
# user when run as root); about a minute on a busy 2-core machine, three and
# more beside the other slow tests (and up to four more minutes when it waits
# for the UTC day's turn).
add_test(NAME board.e2e_postgres
  COMMAND Python3::Interpreter "${board_tests}/e2e_postgres.py" $<TARGET_FILE:tolvenar-board> $<TARGET_FILE:tolvenar-headless>)
set_tests_properties(board.e2e_postgres PROPERTIES LABELS "board;e2e;slow;postgres" TIMEOUT 900)

# Benchmarks (board/bench/): the verification's speed, and the HTTP load
# client that board/bench/load.py drives against real servers.
add_executable(tolvenar_board_verify_bench "${PROJECT_SOURCE_DIR}/board/bench/verify_bench.cpp")
target_compile_definitions(tolvenar_board_verify_bench PRIVATE TOLVENAR_GOLDEN_REPLAYS="${CMAKE_CURRENT_SOURCE_DIR}/replays")
target_link_libraries(tolvenar_board_verify_bench PRIVATE tolvenar_board_lib)
add_executable(tolvenar_board_load "${PROJECT_SOURCE_DIR}/board/bench/board_load.cpp")
target_link_libraries(tolvenar_board_load PRIVATE tolvenar_board_lib)

# The desktop program playing for a board: --submit, --board without a
# board, and one real challenge game (about two minutes).
if(TARGET tolvenar AND TARGET tolvenar_board_link)
  add_test(NAME board.desktop
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/desktop_board.sh"
      $<TARGET_FILE:tolvenar> $<TARGET_FILE:tolvenar-headless> $<TARGET_FILE:tolvenar-board>)
  # About two minutes of real play, whatever the load; the rest of the run
  # is what slows down (194 to 252 s seen on a busy 2-core machine).
  set_tests_properties(board.desktop PROPERTIES LABELS "board;desktop;e2e;slow" TIMEOUT 420)
  # https, a ticket about to expire, and closing while the board holds the
  # game (one more game to its game over).
  add_test(NAME board.desktop_link
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/desktop_board_link.sh"
      $<TARGET_FILE:tolvenar> $<TARGET_FILE:tolvenar-headless> $<TARGET_FILE:tolvenar-board>
      $<TARGET_FILE:desktop_close_window>)
  set_tests_properties(board.desktop_link PROPERTIES LABELS "board;desktop;e2e;slow" TIMEOUT 480)
endif()
