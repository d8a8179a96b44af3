// SPDX-License-Identifier: MIT
// The platform services the game asks for, in the Windows program.
#include <ctime>

#include "platform.h"
#include "score_store.h"
#include "system.h"
#include "timers.h"
#include "backend.h"

void ArmTimer(int id, uint32_t periodMs) {
    TimersArm(id, periodMs);
}

void StopTimer(int id) {
    TimersStop(id);
}

void RequestRepaint() {
    MarkRepaint();
}

void ShowNotice(const char* text, const char* caption) {
    OpenNotice(text, caption);
}

void PlayEffectSound(int waveId) {
    if (!WindowClosing()) PlayEffect(waveId);
}

int StartMusic() {
    return StartMidiMusic(gameWindow);
}

// %APPDATA%\Tolvenar\HighScore.ini: a bare "HighScore.ini" would land in the
// Windows folder, which a player cannot write to.
int LoadHighScore() {
    return LoadScoreTelling(UserDataFolder());
}

void SaveHighScore(int value) {
    SaveScoreTelling(UserDataFolder(), value);
}

uint32_t StartupSeed() {
    return static_cast<uint32_t>(std::time(nullptr));
}
