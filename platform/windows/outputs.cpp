// SPDX-License-Identifier: MIT
// What the game asks of the Windows program: its effect sounds and its best score.
#include "backend.h"
#include "score_keeper.h"
#include "score_store.h"
#include "system.h"

void EffectSound(int waveId) {
    if (!WindowClosing()) PlayEffect(waveId);
}

void KeepBest(int32_t score) {
    SaveScoreTelling(UserDataFolder(), score);
    ScoreKeeperSaved(score);
}
