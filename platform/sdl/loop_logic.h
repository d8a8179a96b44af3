// SPDX-License-Identifier: MIT
// The part of the desktop loop that needs no display: which key the game
// sees, which keys the desktop program keeps for itself, and where a press goes.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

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
// While a recording is watched its viewer's keys (speed, pause) go to the
// playback, the full-screen and sound keys still to the desktop.
enum class PressGoesTo { Desktop, Notice, Nowhere, Game, Playback };
PressGoesTo RoutePress(SDL_Keycode key, Uint16 mod, bool noticeOpen, bool paused, bool watching);

// Where a recording being watched has got to: real time, sped up or
// stopped by the viewer, counted in the game's base periods.
struct PlaybackClock {
    int64_t positionUs = 0;  // of play watched so far
    int64_t lastUs = -1;     // the real clock when last looked at
    int speed = 1;
    bool paused = false;
};
constexpr int PLAYBACK_FAST = 4;

// Moves the position on to real time `nowUs` and returns the base period it
// has reached. A pause or a change of speed holds the position where it is.
int64_t PlaybackPeriodAt(PlaybackClock& clock, int64_t nowUs);
// Milliseconds until the position reaches the next base period.
uint32_t PlaybackWaitMs(const PlaybackClock& clock, int64_t nowUs);
