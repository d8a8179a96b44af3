// SPDX-License-Identifier: MIT
#include "loop_logic.h"

#include "game.h"
#include "timers.h"

int TranslateKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    default: return 0;
    }
}

DesktopKey DesktopKeyFor(SDL_Keycode key, Uint16 mod) {
    switch (key) {
    case SDLK_p:
    case SDLK_PAUSE: return DesktopKey::Pause;
    case SDLK_F11: return DesktopKey::FullScreen;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return (mod & KMOD_ALT) != 0 ? DesktopKey::FullScreen : DesktopKey::None;
    case SDLK_m: return DesktopKey::Music;
    case SDLK_n: return DesktopKey::Effects;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return DesktopKey::VolumeDown;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS: return DesktopKey::VolumeUp;
    default: return DesktopKey::None;
    }
}

bool DesktopKeyRepeats(DesktopKey key) {
    return key == DesktopKey::VolumeDown || key == DesktopKey::VolumeUp;
}

PressGoesTo RoutePress(SDL_Keycode key, Uint16 mod, bool noticeOpen, bool paused, bool watching) {
    const DesktopKey desktop = DesktopKeyFor(key, mod);
    if (watching) return desktop != DesktopKey::None && desktop != DesktopKey::Pause ? PressGoesTo::Desktop : PressGoesTo::Playback;
    if (desktop != DesktopKey::None) return PressGoesTo::Desktop;
    if (noticeOpen) return PressGoesTo::Notice;
    if (paused) return PressGoesTo::Nowhere;
    return PressGoesTo::Game;
}

int64_t PlaybackPeriodAt(PlaybackClock& clock, int64_t nowUs) {
    if (clock.lastUs >= 0 && !clock.paused && nowUs > clock.lastUs) {
        clock.positionUs += (nowUs - clock.lastUs) * clock.speed;
    }
    clock.lastUs = nowUs;
    return clock.positionUs / BASE_PERIOD_US;
}

uint32_t PlaybackWaitMs(const PlaybackClock& clock, int64_t nowUs) {
    if (clock.paused) return 250;  // keys wake the loop anyway
    const int64_t ahead = clock.lastUs >= 0 && nowUs > clock.lastUs ? (nowUs - clock.lastUs) * clock.speed : 0;
    const int64_t next = (clock.positionUs / BASE_PERIOD_US + 1) * BASE_PERIOD_US;
    const int64_t left = next - clock.positionUs - ahead;
    return left <= 0 ? 0 : static_cast<uint32_t>((left / clock.speed + 999) / 1000);
}
