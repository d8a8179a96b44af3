// SPDX-License-Identifier: MIT
// The platform services the game asks for, in the browser.
#include <ctime>

#include "game.h"
#include "platform.h"
#include "resources.h"
#include "timers.h"
#include "web.h"

void ArmTimer(int id, uint32_t periodMs) {
    TimersArm(id, periodMs);
}

void StopTimer(int id) {
    TimersStop(id);
}

void RequestRepaint() {
    MarkRepaint();
}

// The box sits on the frame the game over is drawing (the final lives and
// the restart prompt), which is shown now and held until the box closes.
void ShowNotice(const char* text, const char* caption) {
    Present();
    NoticeOpened();
    PageShowNotice(text, caption);
}

// The page decodes the effects once audio may start (the first key press or
// click); until then effects are silent and nothing fails.
void PlayEffectSound(int waveId) {
    PagePlayEffect(waveId);
}

int StartMusic() {
    for (int id : {static_cast<int>(WAVE_FIRE), static_cast<int>(WAVE_LAND)}) {
        ResourceData res;
        if (ResourceBytes(id, res)) PageSetWave(id, res.data, static_cast<int>(res.size));
    }
    PageStartMusic();
    return 0;
}

uint32_t StartupSeed() {
    return static_cast<uint32_t>(std::time(nullptr));
}
