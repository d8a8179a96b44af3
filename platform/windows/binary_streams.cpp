// SPDX-License-Identifier: MIT
// Linked into tolvenar-headless.exe: standard input and output in binary
// mode from the start, so that the driver prints the same bytes as on Linux.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStreams {
    BinaryStreams() {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
} binaryStreams;

}  // namespace
