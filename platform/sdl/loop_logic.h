// The part of the desktop loop that needs no display: which key the game
// sees, which keys the desktop program keeps for itself, and where a press goes.
#pragma once

#include <SDL_keycode.h>

// The game's key code for an SDL key, or 0 for a key the game ignores.
int TranslateKey(SDL_Keycode key);

// The desktop program's own keys, which never reach the game or the notice.
enum class DesktopKey { None, Pause, FullScreen, Music, Effects, VolumeDown, VolumeUp };
DesktopKey DesktopKeyFor(SDL_Keycode key, Uint16 mod);
// Held down, the volume keys step on with the auto-repeat; the others toggle
// once per press.
bool DesktopKeyRepeats(DesktopKey key);

// Where a key press goes: the desktop's own keys are always the desktop's;
// otherwise the open notice takes it, a paused game drops it, and else the
// game gets it. (Releases always reach the game, so that nothing sticks.)
enum class PressGoesTo { Desktop, Notice, Nowhere, Game };
PressGoesTo RoutePress(SDL_Keycode key, Uint16 mod, bool noticeOpen, bool paused);
