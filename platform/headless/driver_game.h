// SPDX-License-Identifier: MIT
// The headless backend: the game on a virtual clock, with no window and no
// sound device. What would be seen or heard is recorded as events instead.
#pragma once

#include <cstdint>
#include <string>

struct HeadlessConfig {
    bool haveSeed = false;
    uint32_t seed = 0;
    std::string dataDir;  // the folder of HighScore.ini; empty: the score is kept in memory only
};

// Events kept between two calls of HeadlessTakeEvents(); the rest are counted.
constexpr int HEADLESS_MAX_EVENTS = 10000;

// Sets the backend up; call before GameCreate().
void HeadlessInit(const HeadlessConfig& config);

// Base periods stepped since start, and one more step of the virtual clock.
int64_t HeadlessTicks();
void HeadlessTick();
// One step of the virtual clock over that many base periods, as a stalled
// machine makes.
void HeadlessStep(int64_t periods);

// The events recorded since the last call, as a JSON array; clears them.
// When more than HEADLESS_MAX_EVENTS came, the array holds the first ones and
// ends with {"event":"dropped","count":N} for the N that were not kept.
std::string HeadlessTakeEvents();

// Repaints requested so far.
int64_t HeadlessRepaints();
