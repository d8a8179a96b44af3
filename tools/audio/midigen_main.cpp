// SPDX-License-Identifier: MIT
// tolvenar-midigen SCORE OUT.mid: writes the music described by a text score.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "song.h"

// Exits with 2 on a usage error and 1 when the score cannot be read or parsed or the output cannot
// be written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvenar-midigen SCORE OUT.mid\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tolvenar-midigen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    // Reads the whole file into memory, since ParseScore takes the score as one string.
    text << in.rdbuf();
    Song song;
    std::string error;
    if (!ParseScore(text.str(), song, error)) {
        std::fprintf(stderr, "tolvenar-midigen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = WriteMidi(song);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before the check, so a failure while flushing on close is also
    // reported.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tolvenar-midigen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
