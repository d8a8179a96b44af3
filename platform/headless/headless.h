// The headless backend: the game on a virtual clock, with no window and no
// sound device. What would be seen or heard is recorded as events instead.
#pragma once

#include <cstdint>
#include <string>

struct HeadlessConfig {
    bool haveSeed = false;
    uint32_t seed = 0;
    std::string dataDir;  // empty: the player's data folder
    bool noScoreFile = false;  // a replay: the high score file is neither read nor written
};

// Sets the backend up; call before GameCreate().
void HeadlessInit(const HeadlessConfig& config);

// Base periods stepped since start, and one more step of the virtual clock.
int64_t HeadlessTicks();
void HeadlessTick();
// One step of the virtual clock over that many base periods, as a stalled
// machine makes.
void HeadlessStep(int64_t periods);

// The events recorded since the last call, as a JSON array; clears them.
std::string HeadlessTakeEvents();

// Repaints requested so far.
int64_t HeadlessRepaints();
