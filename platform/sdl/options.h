// SPDX-License-Identifier: MIT
// The desktop program's command line, in one table: parsing, and the help
// text made from the same table, so every option is listed.
#pragma once

#include <string>

struct Options {
    bool help = false;
    bool version = false;
    int scale = -1;  // -1: not given; 0: chosen from the screen (auto); 1 to MAX_SCALE
    bool fullScreen = false;
    bool noMusic = false;
    bool noSound = false;
    std::string recordPath;  // --record FILE
    std::string replayPath;  // --replay FILE; one of the two at most
    int debugLives = 0;      // --debug-lives N: every game starts with N lives
    std::string language;    // --lang CODE as given ("" : the settings' language)
};

// Reads argv[1..argc-1]; false, with what was wrong, for an unknown
// argument or a bad or missing value. Values follow as the next argument
// or after '=' (--scale 2, --scale=2).
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The usage line, the options and the keys, for --help.
std::string UsageText();
