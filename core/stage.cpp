// SPDX-License-Identifier: MIT
// Stages: the score falls into geometric bands [20^(a/10+1.9), 20^(a/10+2));
// band a is stage a + 1, and each stage shortens the spawn period by 300 ms.
#include <cstdint>

#include "game.h"
#include "tables.h"
#include "timers.h"

// Below the floor the period would reach zero and go negative from stage 18,
// which would stop vehicles coming for good and leave a game without end.
int32_t SpawnPeriodForBand(int32_t band) {
    const int64_t period = START_SPAWN_INTERVAL - int64_t{SPAWN_STEP} * band;
    return period < SPAWN_FLOOR ? SPAWN_FLOOR : static_cast<int32_t>(period);
}

void UpdateStage() {
    const int64_t s = game.score;
    if (s < BAND_EDGE[0]) return;
    // The bands follow each other without a gap, the last past any score.
    int32_t band = 0;
    while (band < STAGE_BANDS - 1 && s >= BAND_EDGE[band + 1]) band++;
    if (game.stage > band) return;
    game.stage = band + 1;
    game.spawnInterval = SpawnPeriodForBand(band);
    ArmTimer(TIMER_SPAWN, static_cast<uint32_t>(game.spawnInterval));
}
