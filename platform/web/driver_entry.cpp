// SPDX-License-Identifier: MIT
// The headless driver built for the browser, for the tests: runs a whole
// script as tolvenar-headless would and prints the same bytes (standard
// output and error reach the page's print and printErr).
#include <emscripten.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "commands.h"
#include "driver_game.h"

// Runs `script` from a fresh start with this seed and data folder (on the
// in-memory file system); returns the exit status tolvenar-headless would.
// The page runs many scripts in one module: the frame starts black for each,
// as in a new tolvenar-headless, not with what the last script drew.
extern "C" EMSCRIPTEN_KEEPALIVE int tolvenar_run_script(const char* script, uint32_t seed, const char* dataDir) {
    DriverConfig config;
    config.haveSeed = true;
    config.seed = seed;
    config.dataDir = dataDir;
    StartDriverGame(config);
    std::istringstream in{std::string(script)};
    std::string error;
    const int status = RunScript(in, stdout, &error);
    std::fflush(stdout);
    if (status != 0) std::fprintf(stderr, "tolvenar-headless: %s\n", error.c_str());
    return status;
}
