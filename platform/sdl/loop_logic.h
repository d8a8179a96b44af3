// The part of the desktop loop that needs no display: which key the game sees.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

// The game's key code for an SDL key, or 0 for a key the game ignores.
int TranslateKey(SDL_Keycode key);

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
