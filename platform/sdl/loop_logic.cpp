#include "loop_logic.h"

#include "game.h"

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

PressGoesTo RoutePress(SDL_Keycode key, Uint16 mod, bool noticeOpen, bool paused) {
    if (DesktopKeyFor(key, mod) != DesktopKey::None) return PressGoesTo::Desktop;
    if (noticeOpen) return PressGoesTo::Notice;
    if (paused) return PressGoesTo::Nowhere;
    return PressGoesTo::Game;
}
