// SPDX-License-Identifier: MIT
// The part of the desktop loop that needs no display: an SDL key as the
// game's key code (the viewer's keys and clock are shared: playback_clock.h).
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "playback_clock.h"

// The game's key code for an SDL key (platform/keys.h), or 0 for a key the
// game does not take.
int TranslateKey(SDL_Keycode key);
