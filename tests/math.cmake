# SPDX-License-Identifier: MIT
# Our sine, cosine and power against glibc and against pinned nearest values.
add_executable(tolvenar_math_tests math_test.cpp)
target_link_libraries(tolvenar_math_tests PRIVATE tolvenar_core GTest::gtest_main)
gtest_discover_tests(tolvenar_math_tests DISCOVERY_TIMEOUT 60)
