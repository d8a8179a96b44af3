// SPDX-License-Identifier: MIT
// What the game asks of the desktop: its effect sounds and its best score.
#include "desktop.h"
#include "score_keeper.h"
#include "score_store.h"
#include "system.h"

void EffectSound(int waveId) {
    // The rest of a frame cut short by closing the window stays silent.
    if (!QuitRequested()) SoundPlayEffect(waveId);
}

// A recording being watched brings its own best score, and never saves one.
void KeepBest(int32_t value) {
    if (PlaybackActive()) return;
    SaveScoreTelling(UserDataFolder(), value);
    ScoreKeeperSaved(value);
}
