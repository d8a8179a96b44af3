// SPDX-License-Identifier: MIT
// Watching a recording in the window: the recording's own inputs drive the
// game, at the speed the viewer chooses; the viewer's game keys do nothing.
// F or Tab switches between normal speed and four times; Space or P pauses.
#include <SDL.h>

#include <cstdio>

#include "desktop.h"
#include "loop_logic.h"
#include "platform.h"
#include "replay.h"

namespace {

SDL_Window* window = nullptr;
bool active = false;
bool ended = false;
int exitCode = 0;
PlaybackClock clock;

// The window's title says what the playback is doing.
void ShowStatus() {
    const char* title = ended          ? "Tolvenar: replay ended"
                        : clock.paused ? "Tolvenar: replay, paused"
                        : clock.speed > 1 ? "Tolvenar: replay, 4x"
                                          : "Tolvenar: replay";
    SDL_SetWindowTitle(window, title);
}

}  // namespace

void PlaybackStart(SDL_Window* w) {
    window = w;
    active = true;
    ended = false;
    exitCode = 0;
    clock = PlaybackClock{};
    ShowStatus();
}

bool PlaybackActive() {
    return active;
}

bool PlaybackStep(int64_t nowUs) {
    const int64_t before = GameViewNow().period;
    if (!ReplayPlayTo(PlaybackPeriodAt(clock, nowUs)) && !ended) {
        ended = true;
        const ReplayResult r = ReplayFinish();
        std::fprintf(stderr, "tolvenar: %s\n", r.message.c_str());
        exitCode = ReplayExitCode(r.verdict);
        ShowStatus();
    }
    return GameViewNow().period != before;
}

uint32_t PlaybackSleepMs(int64_t nowUs) {
    return ended ? 1000 : PlaybackWaitMs(clock, nowUs);
}

void PlaybackKey(ViewerKey key, bool repeat, int64_t nowUs) {
    if (repeat || ended || key == ViewerKey::Other) return;
    PlaybackViewerKey(clock, key, nowUs);
    ShowStatus();
}

int PlaybackExitCode() {
    return exitCode;
}
