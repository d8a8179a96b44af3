# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs on Linux with Debian's mingw-w64 (the
# posix-threads flavour, whose libstdc++ has std::thread and friends):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Everything is linked statically, so tolvenar.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVENAR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVENAR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVENAR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVENAR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVENAR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")  # no symbols in the shipped programs
