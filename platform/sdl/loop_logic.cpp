// SPDX-License-Identifier: MIT
#include "loop_logic.h"

#include "platform.h"

namespace {

// Each GAME_KEYS entry becomes its SDL keycode and the game's code; the web name is dropped.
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
    // Linear scan; the first match wins.
    for (const auto& k : kKeys) {
        if (k.sdl == key) return k.code;
    }
    return 0;
}
