// SPDX-License-Identifier: MIT
// The C++ hello that the headless driver's start is held against.
#include <cstdio>

int main() {
    std::puts("hello");
    return 0;
}
