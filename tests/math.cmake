# SPDX-License-Identifier: MIT
# Our sine, cosine and power against glibc and against pinned nearest values,
# and the game's tables of them against the general code.
add_executable(tolvenar_math_tests math_test.cpp exact_math.cpp)
# As the tables were worked out: no fused multiply-add.
set_source_files_properties(exact_math.cpp math_test.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_link_libraries(tolvenar_math_tests PRIVATE tolvenar_core GTest::gtest_main)
gtest_discover_tests(tolvenar_math_tests DISCOVERY_TIMEOUT 60)
