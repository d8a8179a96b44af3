// SPDX-License-Identifier: MIT
// The game's clock, driven from a front end's clock (real or virtual): one
// step of the timer table per base period of 1/64 s, several periods that
// passed at once (a stall, a hidden tab) merged into one step, key input
// applied at the time of the last step, the game-over notice holding the
// rest of a step until the player dismisses it, and pause.
#pragma once

#include <cstdint>

// Starts the clock at `nowUs` (the backend's own clock, in microseconds) with
// no timer armed. Every time below is on that clock. Up to `catchUpPeriods`
// periods passed at once are stepped one by one; more are merged.
void GameClockStart(int64_t nowUs, int catchUpPeriods);

// The arithmetic, on times counted from the start: the base-period boundary
// to step to at nowUs, or -1 when none has passed since lastStepUs. Several
// boundaries passed at once give one step, to the latest.
int64_t DueBoundary(int64_t lastStepUs, int64_t nowUs);

// Milliseconds to sleep at nowUs so as to wake at or just after the boundary
// following lastStepUs; 0 when that boundary has already been reached.
uint32_t WaitMs(int64_t lastStepUs, int64_t nowUs);

// Steps the game to the latest boundary at or before nowUs if one has passed
// since the last step; true if it stepped. A step that opens the game-over
// notice ends there: the timers still due in it fire when the notice closes.
bool GameClockAdvance(int64_t nowUs);
// Base periods passed over by merged steps so far.
int64_t GameClockMergedPeriods();

// The clock goes no further than this period (about 495 years of play): far
// beyond any game, and well inside what its arithmetic in microseconds holds.
constexpr int64_t GAME_CLOCK_MAX_PERIOD = 999'999'999'999;

// Steps the game to base period `period` (counted from the start) in one
// step, whatever the backend's clock says; false when the clock is already
// there, `period` is beyond GAME_CLOCK_MAX_PERIOD, or the game is paused.
// Replays and the headless driver's virtual clock step this way.
bool GameClockStepTo(int64_t period);

// Steps the game one base period at a time up to `period` (at most
// GAME_CLOCK_MAX_PERIOD), exactly as that many GameClockStepTo() calls would,
// but a stretch in which nothing can happen is passed over in one go: once a
// step has left the whole state as it was (only the timers that fire at
// every step fired, none was armed or stopped), every step after it does the
// same until a slower timer comes due, so the clock moves straight on to
// there. With `stopWhenNoticeOpens` it returns after a step that opens the
// game-over notice. Nothing while paused.
void GameClockRunTo(int64_t period, bool stopWhenNoticeOpens);

// Milliseconds to sleep at nowUs until the next step is due (0: it is due).
uint32_t GameClockWaitMs(int64_t nowUs);

// Base periods from the start to the last step.
int64_t GameClockPeriod();

// What a quiet step draws has changed (the language of its texts): the next
// step is taken and drawn, not passed over as one that changes nothing.
void GameClockRedraw();

// Pausing: game time stands still from nowUs until GameClockResume(), which
// moves the clock's origin on by the time spent paused, so nothing bursts
// and no timer comes due early. While paused nothing steps and
// GameClockWaitMs() says GAME_CLOCK_IDLE. True when the clock is paused.
constexpr uint32_t GAME_CLOCK_IDLE = 0xFFFFFFFF;
bool GameClockPause(int64_t nowUs);
void GameClockResume(int64_t nowUs);
bool GameClockPaused();

// The notice closed: the rest of the step it held.
void GameClockResumeHeldStep();
