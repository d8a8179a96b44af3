// SPDX-License-Identifier: MIT
// The headless backend: the game on a virtual clock, with no window and no
// sound device. What would be seen or heard is kept as events instead
// (run/event_log.h), for the driver's `events`.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

struct DriverConfig {
    bool haveSeed = false;
    uint32_t seed = 0;
    std::string dataDir;  // the folder of HighScore.ini; empty: the score is kept in memory only
    GameLanguage language = GameLanguage::Korean;
};

// Creates the game as tolvenar-headless plays it, its clock at period 0.
void StartDriverGame(const DriverConfig& config);
