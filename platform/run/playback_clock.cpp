// SPDX-License-Identifier: MIT
#include "playback_clock.h"

#include "keys.h"
#include "platform.h"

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
    // Only real time that moved forward while unpaused advances the position, scaled by speed: at
    // speed 4, 10 ms of real time adds 40 ms of play.
    if (clock.lastUs >= 0 && !clock.paused && nowUs > clock.lastUs) {
        clock.positionUs += (nowUs - clock.lastUs) * clock.speed;
    }
    clock.lastUs = nowUs;
    return clock.positionUs / GAME_PERIOD_US;
}

void PlaybackViewerKey(PlaybackClock& clock, ViewerKey key, int64_t nowUs) {
    // Settles the position at the old pace first, so the new speed or pause counts only from nowUs
    // on.
    PlaybackPeriodAt(clock, nowUs);
    if (key == ViewerKey::Speed) clock.speed = clock.speed == 1 ? PLAYBACK_FAST : 1;
    if (key == ViewerKey::Pause) clock.paused = !clock.paused;
}

uint32_t PlaybackWaitMs(const PlaybackClock& clock, int64_t nowUs) {
    if (clock.paused) return 250;  // keys wake the loop anyway
    const int64_t ahead = clock.lastUs >= 0 && nowUs > clock.lastUs ? (nowUs - clock.lastUs) * clock.speed : 0;
    // The next base period's boundary in play time. The position that would have been gained by
    // now is taken off, and the rest is divided by speed and rounded up to milliseconds: 4000 µs
    // left at speed 4 waits 1 ms.
    const int64_t next = (clock.positionUs / GAME_PERIOD_US + 1) * GAME_PERIOD_US;
    const int64_t left = next - clock.positionUs - ahead;
    return left <= 0 ? 0 : static_cast<uint32_t>((left / clock.speed + 999) / 1000);
}
