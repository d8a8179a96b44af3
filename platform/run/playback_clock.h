// SPDX-License-Identifier: MIT
// Watching a recording, apart from any window: the viewer's keys and the
// clock that says how far the recording has got, shared by every front end
// that can watch one.
#pragma once

#include <cstdint>

// While a recording is watched its viewer takes these (by the game's code):
// F or Tab switches between normal speed and four times, Space, P or Pause
// pauses. Other keys go to the game, which then acts only on its comforts.
enum class ViewerKey { Other, Speed, Pause };
ViewerKey ViewerKeyFor(int code);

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
// A viewer's key pressed at real time `nowUs`: what was watched so far
// counts at the old pace, then the speed switches or the pause toggles.
void PlaybackViewerKey(PlaybackClock& clock, ViewerKey key, int64_t nowUs);
// Milliseconds until the position reaches the next base period.
uint32_t PlaybackWaitMs(const PlaybackClock& clock, int64_t nowUs);
