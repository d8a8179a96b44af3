// SPDX-License-Identifier: MIT
// The platform services the game asks for, on the desktop.
#include <ctime>

#include "desktop.h"
#include "platform.h"
#include "score_keeper.h"
#include "score_store.h"
#include "system.h"
#include "timers.h"

void ArmTimer(int id, uint32_t periodMs) {
    TimersArm(id, periodMs);
}

void StopTimer(int id) {
    TimersStop(id);
}

void RequestRepaint() {
    MarkRepaint();
}

void PlayEffectSound(int waveId) {
    // The rest of a frame cut short by closing the window stays silent.
    if (!QuitRequested()) SoundPlayEffect(waveId);
}

int StartMusic() {
    return SoundStartMusic();
}

// A recording being watched brings its own best score, and never saves one.
int LoadHighScore() {
    return PlaybackActive() ? 0 : LoadScoreTelling(UserDataFolder());
}

void SaveHighScore(int value) {
    if (PlaybackActive()) return;
    SaveScoreTelling(UserDataFolder(), value);
    ScoreKeeperSaved(value);
}

uint32_t StartupSeed() {
    return static_cast<uint32_t>(std::time(nullptr));
}
