# SPDX-License-Identifier: MIT
# The golden replays (tests/replays/, made by make.sh with bot.py): each is
# played back by the headless driver and must end in the recorded state.
file(GLOB golden_replays CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/replays/*.replay")
foreach(replay ${golden_replays})
  get_filename_component(name "${replay}" NAME_WE)
  add_test(NAME golden_replay_${name} COMMAND tolvenar-headless --replay "${replay}")
endforeach()

# The same driver around a core whose balls fly faster: the golden replays
# must notice that a rule changed, and say where.
get_target_property(core_sources tolvenar_core SOURCES)
list(TRANSFORM core_sources PREPEND "${PROJECT_SOURCE_DIR}/core/")
add_executable(tolvenar-headless-changed-rule "${PROJECT_SOURCE_DIR}/platform/headless/main.cpp" ${core_sources})
target_compile_definitions(tolvenar-headless-changed-rule PRIVATE TOLVENAR_TEST_SHELL_POWER=101)
target_compile_options(tolvenar-headless-changed-rule PRIVATE -ffp-contract=off)
target_link_libraries(tolvenar-headless-changed-rule PRIVATE tolvenar_headless_backend)

add_executable(tolvenar_replay_tests replay_test.cpp)
if(TOLVENAR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 sees the sanitizers' checks inside libstdc++'s <regex> and warns
  # of a std::function it cannot prove set; the library's code, not ours.
  set_source_files_properties(replay_test.cpp PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
target_include_directories(tolvenar_replay_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(tolvenar_replay_tests PRIVATE
  TOLVENAR_HEADLESS="$<TARGET_FILE:tolvenar-headless>"
  TOLVENAR_HEADLESS_CHANGED_RULE="$<TARGET_FILE:tolvenar-headless-changed-rule>"
  TOLVENAR_GOLDEN_REPLAYS="${CMAKE_CURRENT_SOURCE_DIR}/replays")
target_link_libraries(tolvenar_replay_tests PRIVATE tolvenar_headless_backend GTest::gtest_main)
add_dependencies(tolvenar_replay_tests tolvenar-headless tolvenar-headless-changed-rule)
gtest_discover_tests(tolvenar_replay_tests DISCOVERY_TIMEOUT 60)
