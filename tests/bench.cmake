# SPDX-License-Identifier: MIT
# The floor programs that the scripts in tests/bench measure the game
# against (not tests), and a cheap check that those scripts still parse.
if(TARGET tolvenar)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(SDL2_mixer CONFIG REQUIRED)
  find_package(X11 REQUIRED)
  add_executable(bench_bare_window bench/bare_window.cpp)
  target_link_libraries(bench_bare_window PRIVATE SDL2::SDL2)
  add_executable(bench_ogg_player bench/ogg_player.cpp)
  target_link_libraries(bench_ogg_player PRIVATE SDL2::SDL2 SDL2_mixer::SDL2_mixer)
  add_executable(bench_first_frame bench/first_frame.cpp)
  target_link_libraries(bench_first_frame PRIVATE X11::X11)
  add_executable(bench_hello bench/hello.cpp)
endif()

add_test(NAME bench.ScriptsParse
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/bench/check_scripts.sh")
