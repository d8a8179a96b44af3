# SPDX-License-Identifier: MIT
# The desktop program: its display-free logic as unit tests, and the real
# program played under Xvfb from outside (labels "desktop" and "e2e").
if(TARGET tolvenar)
  add_executable(tolvenar_desktop_tests
    desktop_loop_test.cpp
    desktop_music_test.cpp
    desktop_notice_test.cpp
    desktop_present_test.cpp
    desktop_scaling_test.cpp
    desktop_settings_test.cpp
    midi_check_test.cpp
    pad_test.cpp
  )
  target_link_libraries(tolvenar_desktop_tests PRIVATE tolvenar_desktop_logic GTest::gtest_main)
  target_compile_definitions(tolvenar_desktop_tests PRIVATE TOLVENAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLVENAR_BUILT_RENDERING="$<TARGET_FILE_DIR:tolvenar>/BGM.ogg")
  if(TARGET tolvenar_music)
    add_dependencies(tolvenar_desktop_tests tolvenar_music)
  endif()
  gtest_discover_tests(tolvenar_desktop_tests DISCOVERY_TIMEOUT 60)

  # Not a test: what showing a frame enlarged costs, four ways (see its header).
  add_executable(tolvenar_present_bench bench/present_bench.cpp)
  target_link_libraries(tolvenar_present_bench PRIVATE tolvenar_draw SDL2::SDL2)

  find_package(X11 REQUIRED)
  add_executable(desktop_close_window desktop_close_window.cpp)
  target_link_libraries(desktop_close_window PRIVATE X11::X11)
  add_library(desktop_stuck_audio MODULE desktop_stuck_audio.cpp)
  add_library(desktop_hidden_window MODULE desktop_hidden_window.cpp)

  # One entry a step (tests/desktop_e2e/*.sh), each with its own X server
  # and folders, so that they run side by side and a failure names its step.
  file(GLOB desktop_steps CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e/*.sh")
  foreach(step ${desktop_steps})
    get_filename_component(name "${step}" NAME_WE)
    add_test(NAME desktop_e2e.${name}
      COMMAND bash "${step}"
        "$<TARGET_FILE:tolvenar>" "$<TARGET_FILE:tolvenar-headless>" "$<TARGET_FILE:desktop_close_window>"
        "$<TARGET_FILE:desktop_stuck_audio>" "${PROJECT_SOURCE_DIR}/resources/music/BGM.mid")
    set_tests_properties(desktop_e2e.${name} PROPERTIES LABELS "desktop;e2e" TIMEOUT 180)
  endforeach()
  # Plays until two vehicles are hit.
  set_tests_properties(desktop_e2e.score_kept PROPERTIES LABELS "desktop;e2e;slow")
  # Six starts of the program, each waited on for its picture: 143 and 153 s
  # seen beside the slow tests on a busy 2-core machine.
  set_tests_properties(desktop_e2e.language PROPERTIES TIMEOUT 300)

  # Many games side by side on one screen.
  add_test(NAME desktop_exits
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/desktop_exits.sh" "$<TARGET_FILE:tolvenar>" "$<TARGET_FILE:desktop_hidden_window>")
  set_tests_properties(desktop_exits PROPERTIES LABELS "desktop;e2e;slow" TIMEOUT 180)

  add_test(NAME desktop_replay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/desktop_replay.sh" "$<TARGET_FILE:tolvenar>" "$<TARGET_FILE:tolvenar-headless>")
  set_tests_properties(desktop_replay PROPERTIES LABELS "desktop;e2e" TIMEOUT 120)
endif()
