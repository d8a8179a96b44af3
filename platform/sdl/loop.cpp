// The loop: the game clock stepped from the real clock once per base period,
// sleeping in between, with input handled as it arrives. While the game-over
// notice is open, key presses go to the box and releases still reach the game.
#include <SDL.h>

#include <chrono>

#include "canvas.h"
#include "desktop.h"
#include "game.h"
#include "game_clock.h"
#include "loop_logic.h"
#include "platform.h"
#include "replay.h"
#include "score_keeper.h"

namespace {

std::chrono::steady_clock::time_point origin;
bool quit = false;
bool repaint = false;
LoopStats stats{0, 0, -1, -1, -1};

struct NoticeState {
    NoticeInput input;
    Rect button;
} notice;

void Present() {
    repaint = false;
    PresentFrame(BackBuffer());
    stats.frames++;
    if (stats.firstFrameUs < 0) stats.firstFrameUs = ClockNowUs();
}

bool StepIfDue() {
    const int64_t now = ClockNowUs();
    if (PlaybackActive()) return PlaybackStep(now);
    if (!GameClockAdvance(now)) return false;
    ScoreKeeperAfterStep(game.highScore, now);
    stats.ticks++;
    if (stats.firstTickUs < 0) stats.firstTickUs = now;
    stats.lastTickUs = now;
    return true;
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) PresentAgain();
        return;
    case SDL_KEYDOWN:
        if (PlaybackActive()) {
            PlaybackKey(event.key.keysym.sym, event.key.repeat != 0, ClockNowUs());
            return;
        }
        // Auto-repeats included: holding Space keeps firing.
        if (!gameNoticeOpen) {
            const int vk = TranslateKey(event.key.keysym.sym);
            if (vk != 0) InputKeyDown(vk);
            return;
        }
        break;
    case SDL_KEYUP: {
        // Releases reach the game even under the notice, so no arrow sticks.
        const int vk = TranslateKey(event.key.keysym.sym);
        if (vk != 0) InputKeyUp(vk);
        break;
    }
    default:
        break;
    }
    if (gameNoticeOpen && NoticeDismissedBy(notice.input, event, notice.button)) InputNoticeClosed();
}

}  // namespace

void ClockStart() {
    origin = std::chrono::steady_clock::now();
}

int64_t ClockNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin).count();
}

void RunGameLoop() {
    // A tick waits for no one but the clock: on a busy machine a thread of
    // ordinary priority can wake a whole period late, and that period's tick
    // is merged into the next. Where the system allows it (root, or rtkit
    // for a desktop user) this thread is woken ahead of ordinary work.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    while (!quit) {
        if (StepIfDue()) {
            if (repaint && !quit) Present();
            continue;
        }
        SDL_Event event;
        const int64_t now = ClockNowUs();
        const uint32_t wait = PlaybackActive() ? PlaybackSleepMs(now) : GameClockWaitMs(now);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 0) continue;
        do {
            HandleEvent(event);
        } while (!quit && SDL_PollEvent(&event) != 0);
        // Closing the notice finishes the frame it held.
        if (repaint && !quit && !gameNoticeOpen) Present();
    }
}

void OpenNoticeInput(const Rect& okButton) {
    notice = NoticeState{NoticeInput{}, okButton};
}

bool QuitRequested() {
    return quit;
}

void MarkRepaint() {
    repaint = true;
}

const LoopStats& GetLoopStats() {
    return stats;
}
