// SPDX-License-Identifier: MIT
#include "game_clock.h"

#include "game.h"
#include "replay.h"
#include "timers.h"

namespace {

// Times in the timer table count from the start, so that base periods fall
// on whole multiples of BASE_PERIOD_US whatever the backend's clock reads.
int64_t originUs = 0;
int64_t lastStepUs = 0;  // from the start
bool paused = false;
int64_t pausedAtUs = 0;

// The step ends where the notice opens; the hold timers due in it fire when
// the notice closes, or with the next step if the clock gets there first.
void Fire(int id) {
    const bool wasOpen = gameNoticeOpen;
    GameTimer(id);
    if (!wasOpen && gameNoticeOpen) TimersInterrupt();
}

void StepTo(int64_t dueUs) {
    const int64_t from = GameClockPeriod();
    lastStepUs = dueUs;
    TimersStep(dueUs, Fire);
    ReplayClockStepped(from, GameClockPeriod());
}

}  // namespace

void GameClockStart(int64_t nowUs) {
    TimersReset();
    originUs = nowUs;
    lastStepUs = 0;
    paused = false;
}

int64_t DueBoundary(int64_t lastStepUs, int64_t nowUs) {
    const int64_t boundary = nowUs / BASE_PERIOD_US * BASE_PERIOD_US;
    return boundary > lastStepUs ? boundary : -1;
}

uint32_t WaitMs(int64_t lastStepUs, int64_t nowUs) {
    const int64_t next = (lastStepUs / BASE_PERIOD_US + 1) * BASE_PERIOD_US;
    if (nowUs >= next) return 0;
    // Round up: waking a little late costs nothing, waking early costs a spin.
    return static_cast<uint32_t>((next - nowUs + 999) / 1000);
}

bool GameClockAdvance(int64_t nowUs) {
    if (paused) return false;
    const int64_t due = DueBoundary(lastStepUs, nowUs - originUs);
    if (due < 0) return false;
    StepTo(due);
    return true;
}

bool GameClockStepTo(int64_t period) {
    if (period <= GameClockPeriod()) return false;
    StepTo(period * BASE_PERIOD_US);
    return true;
}

uint32_t GameClockWaitMs(int64_t nowUs) {
    if (paused) return GAME_CLOCK_IDLE;
    return WaitMs(lastStepUs, nowUs - originUs);
}

int64_t GameClockPeriod() {
    return lastStepUs / BASE_PERIOD_US;
}

void GameClockNoticeClosed() {
    if (!gameNoticeOpen) return;
    GameNoticeClosed();
    TimersResume(Fire);
}

bool GameClockPause(int64_t nowUs) {
    if (paused) return true;
    if (gameNoticeOpen) return false;
    paused = true;
    pausedAtUs = nowUs;
    return true;
}

void GameClockResume(int64_t nowUs) {
    if (!paused) return;
    paused = false;
    // Time since the start reads as it did when the pause began.
    if (nowUs > pausedAtUs) originUs += nowUs - pausedAtUs;
}

bool GameClockPaused() {
    return paused;
}
