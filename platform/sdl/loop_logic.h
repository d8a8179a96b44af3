// The part of the desktop loop that needs no display: which key the game sees.
#pragma once

#include <SDL_keycode.h>

// The game's key code for an SDL key, or 0 for a key the game ignores.
int TranslateKey(SDL_Keycode key);
