// SPDX-License-Identifier: MIT
#include "clock.h"

#include "drive.h"
#include "game.h"
#include "notice_pause.h"
#include "observers.h"
#include "timers.h"

namespace {

// Times in the timer table count from the start, so that base periods fall
// on whole multiples of BASE_PERIOD_US whatever the backend's clock reads.
int64_t originUs = 0;
int64_t lastStepUs = 0;  // from the start
bool paused = false;
int64_t pausedAtUs = 0;
int catchUp = 1;
int64_t merged = 0;

// The step ends where the notice opens; the hold timers due in it fire when
// the notice closes, or with the next step if the clock gets there first.
void Fire(int id) {
    const bool wasOpen = NoticeOpen();
    GameTimer(id);
    if (!wasOpen && NoticeOpen()) TimersInterrupt();
}

void StepTo(int64_t dueUs) {
    const int64_t from = GameClockPeriod();
    NotifyStepping(from, dueUs / BASE_PERIOD_US);
    lastStepUs = dueUs;
    TimersStep(dueUs, Fire);
    NotifyStepped(from, GameClockPeriod());
}

// ---- quiet stretches ----
// A state whose step was seen to change nothing but the timers' due times:
// its records, and the count of timer changes (arms and stops) then.
RecordsCopy quiet;
uint64_t quietTimerChanges = 0;
bool quietKnown = false;

// A step that may change nothing: nothing in flight, and it fires only the
// timers that fire at every step. The comparison afterwards decides.
bool MayBeQuiet(int64_t stepPeriod) {
    int resumeId;
    if (TimersCut(&resumeId) || TimersNextSlowDue() <= stepPeriod * BASE_PERIOD_US) return false;
    for (int i = 0; i < POOL_SIZE; i++) {
        if (enemies[i].active || shells[i].active || effects[i].active) return false;
    }
    return true;
}

// The state is the quiet one seen before, with the same timers: each step
// from it would again fire the same timers on the same records, which they
// leave as they are.
bool StillQuiet() {
    return quietKnown && quietTimerChanges == TimersChanges() && SameRecords(quiet);
}

// Passes over the steps from here up to `limit`, but not into one where a
// slower timer comes due, nor (while steps are watched, as a recording does)
// past the next multiple of GAME_CHECK_PERIODS, so that the watcher sees
// every step it would see of single steps. False when there is no step to
// pass over.
bool SkipQuiet(int64_t limit) {
    const int64_t from = GameClockPeriod();
    const int64_t slowDue = TimersNextSlowDue();
    if (slowDue != INT64_MAX && (slowDue - 1) / BASE_PERIOD_US < limit) limit = (slowDue - 1) / BASE_PERIOD_US;
    if (StepsWatched()) {
        const int64_t check = (from / GAME_CHECK_PERIODS + 1) * GAME_CHECK_PERIODS;
        if (check < limit) limit = check;
    }
    if (limit <= from) return false;
    NotifyStepping(limit - 1, limit);
    lastStepUs = limit * BASE_PERIOD_US;
    TimersSkipTo(lastStepUs);
    NotifyStepped(limit - 1, limit);
    return true;
}

// ---- sleeping through quiet stretches in real time ----
// Set when the quiet state was reached by a real-time step, which drew its
// frame: the back buffer then holds the picture every quiet step would draw
// again, so passing over those steps leaves nothing to draw, copy or send.
bool quietDrawn = false;

// The next step would change nothing and draw nothing new.
bool QuietAhead() {
    return quietDrawn && MayBeQuiet(GameClockPeriod() + 1) && StillQuiet();
}

// Passes over quiet steps up to period `limit`, as GameClockRunTo() does.
void PassQuiet(int64_t limit) {
    while (GameClockPeriod() < limit && QuietAhead() && SkipQuiet(limit)) {
    }
}

// One step, watched for leaving everything as it was.
void StepWatched(int64_t next) {
    const bool watch = MayBeQuiet(next);
    quietKnown = quietDrawn = false;
    if (watch) {
        CopyRecords(&quiet);
        quietTimerChanges = TimersChanges();
    }
    StepTo(next * BASE_PERIOD_US);
    int resumeId;
    if (!watch || TimersCut(&resumeId) || quietTimerChanges != TimersChanges() || !SameRecords(quiet)) return;
    quietKnown = quietDrawn = true;
}

}  // namespace

void GameClockStart(int64_t nowUs, int catchUpPeriods) {
    TimersReset();
    originUs = nowUs;
    lastStepUs = 0;
    paused = false;
    catchUp = catchUpPeriods < 1 ? 1 : catchUpPeriods;
    merged = 0;
    quietKnown = quietDrawn = false;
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
    const int64_t duePeriod = due / BASE_PERIOD_US;
    // A loop that slept through a quiet stretch finds it passed, not stalled.
    PassQuiet(duePeriod);
    const int64_t behind = duePeriod - GameClockPeriod();
    if (behind <= catchUp) {
        while (GameClockPeriod() < duePeriod) {
            StepWatched(GameClockPeriod() + 1);
            PassQuiet(duePeriod);
        }
    } else {
        merged += behind - 1;
        quietKnown = quietDrawn = false;
        StepTo(due);
    }
    return true;
}

void GameClockRedraw() {
    quietDrawn = false;
}

int64_t GameClockMergedPeriods() {
    return merged;
}

bool GameClockStepTo(int64_t period) {
    if (paused || period <= GameClockPeriod() || period > GAME_CLOCK_MAX_PERIOD) return false;
    quietDrawn = false;
    StepTo(period * BASE_PERIOD_US);
    return true;
}

void GameClockRunTo(int64_t period, bool stopWhenNoticeOpens) {
    if (paused) return;
    if (period > GAME_CLOCK_MAX_PERIOD) period = GAME_CLOCK_MAX_PERIOD;
    quietDrawn = false;  // its steps may draw nothing (a replay check)
    while (GameClockPeriod() < period) {
        const int64_t next = GameClockPeriod() + 1;
        // Only worth a look when there is a way to go.
        const bool watch = next < period && MayBeQuiet(next);
        if (watch && StillQuiet() && SkipQuiet(period)) continue;
        quietKnown = false;
        if (watch) {
            CopyRecords(&quiet);
            quietTimerChanges = TimersChanges();
        }
        const bool wasOpen = NoticeOpen();
        StepTo(next * BASE_PERIOD_US);
        if (stopWhenNoticeOpens && !wasOpen && NoticeOpen()) return;
        int resumeId;
        if (!watch || TimersCut(&resumeId) || quietTimerChanges != TimersChanges() || !SameRecords(quiet)) continue;
        quietKnown = true;
        SkipQuiet(period);
    }
}

uint32_t GameClockWaitMs(int64_t nowUs) {
    if (paused) return GAME_CLOCK_IDLE;
    if (QuietAhead()) {
        // Nothing changes before the step in which a slower timer comes due.
        const int64_t slowDue = TimersNextSlowDue();
        if (slowDue == INT64_MAX) return GAME_CLOCK_IDLE;
        return WaitMs((slowDue + BASE_PERIOD_US - 1) / BASE_PERIOD_US * BASE_PERIOD_US - BASE_PERIOD_US,
                      nowUs - originUs);
    }
    return WaitMs(lastStepUs, nowUs - originUs);
}

int64_t GameClockPeriod() {
    return lastStepUs / BASE_PERIOD_US;
}

void GameClockResumeHeldStep() {
    TimersResume(Fire);
}

bool GameClockPause(int64_t nowUs) {
    if (paused) return true;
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
