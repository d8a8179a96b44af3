// SPDX-License-Identifier: MIT
// Helpers of the board's tests: temporary folders, files, and challenge
// games recorded in this process by the headless driver's own code.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "test_files.h"

// Plays `script` from a fresh start of the headless driver with `seed`
// (`tolvenar-headless --seed SEED --record FILE SCRIPT`) and returns the
// recording. Another program, as the game's state here may be a playback's.
inline std::string RecordGame(uint32_t seed, const std::string& script) {
    TempDir dir;
    {
        std::ofstream(dir.path + "/script") << script;
    }
    const std::string command = std::string(TOLVENAR_HEADLESS) + " --seed " + std::to_string(seed) + " --record " +
                                dir.path + "/game.replay " + dir.path + "/script >/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return ReadFile(dir.path + "/game.replay");
}

// Enter, then nothing: the vehicles cross until the last life goes, at the
// game over's notice (about 1:47 of play).
inline const char* const kIdleGame = "press enter\nrelease enter\ntick 20000\n";
