// SPDX-License-Identifier: MIT
#include "loop_logic.h"

#include "platform.h"

namespace {

const struct {
    SDL_Keycode sdl;
    int code;
} kKeys[] = {
#define SDL_KEY(code, name, sdl, web) {SDLK_##sdl, code},
    GAME_KEYS(SDL_KEY)
#undef SDL_KEY
};

}  // namespace

int TranslateKey(SDL_Keycode key) {
    if (key == SDLK_UNKNOWN) return 0;
    for (const auto& k : kKeys) {
        if (k.sdl == key) return k.code;
    }
    return 0;
}

ViewerKey ViewerKeyFor(int code) {
    switch (code) {
    case KEY_F:
    case KEY_TAB: return ViewerKey::Speed;
    case KEY_SPACE:
    case KEY_P:
    case KEY_PAUSE: return ViewerKey::Pause;
    default: return ViewerKey::Other;
    }
}

int64_t PlaybackPeriodAt(PlaybackClock& clock, int64_t nowUs) {
    if (clock.lastUs >= 0 && !clock.paused && nowUs > clock.lastUs) {
        clock.positionUs += (nowUs - clock.lastUs) * clock.speed;
    }
    clock.lastUs = nowUs;
    return clock.positionUs / GAME_PERIOD_US;
}

uint32_t PlaybackWaitMs(const PlaybackClock& clock, int64_t nowUs) {
    if (clock.paused) return 250;  // keys wake the loop anyway
    const int64_t ahead = clock.lastUs >= 0 && nowUs > clock.lastUs ? (nowUs - clock.lastUs) * clock.speed : 0;
    const int64_t next = (clock.positionUs / GAME_PERIOD_US + 1) * GAME_PERIOD_US;
    const int64_t left = next - clock.positionUs - ahead;
    return left <= 0 ? 0 : static_cast<uint32_t>((left / clock.speed + 999) / 1000);
}
