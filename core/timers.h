// SPDX-License-Identifier: MIT
// The game's timer table, stepped by the game clock (clock.h). Time advances
// in base periods of exactly 1/64 s (GAME_PERIOD_US). A timer whose period is
// shorter than that fires once per base period; a longer one fires in the
// first base period that reaches its due time; a timer due several times
// within one step fires once (no bursts after a stall); timers due in the
// same step fire in ascending id order.
#pragma once

#include <cstdint>

#include "platform.h"

constexpr int64_t BASE_PERIOD_US = GAME_PERIOD_US;
constexpr int MAX_TIMERS = TIMER_SLOTS;
constexpr uint32_t MAX_TIMER_PERIOD_MS = 0x7FFFFFFF;

// The game's own: the table's, and its observers are told (a driver's events).
void ArmTimer(int id, uint32_t periodMs);
void StopTimer(int id);

void TimersReset();
// The time of the last step; timers armed from here on count from it.
int64_t TimersNow();

// Returns the period actually used (clamped). Ids outside the table are ignored.
uint32_t TimersArm(int id, uint32_t periodMs);
void TimersStop(int id);
bool TimersArmed(int id, uint32_t* periodMs);
// When an armed timer is next due; false when it is not armed.
bool TimersDueAt(int id, int64_t* dueUs);

// One step of the clock, ending at nowUs: every timer due by then fires once,
// in ascending id. The callback may arm and stop timers.
void TimersStep(int64_t nowUs, void (*fire)(int id));

// Ends the step in progress once the timer now firing returns (the game-over
// notice holds the frame). The timers still due in it fire on TimersResume(),
// or with the next step if one comes first.
void TimersInterrupt();
void TimersResume(void (*fire)(int id));
// True while a step cut short waits for TimersResume(); `resumeId` is the id
// it goes on from.
bool TimersCut(int* resumeId);

// ---- skipping quiet stretches (game_clock.h) ----
// A timer whose period is at most one base period fires in every step of
// one period; a slower one fires only in the steps that reach its due time.
// The earliest due time of an armed slower timer, or INT64_MAX.
int64_t TimersNextSlowDue();
// How many times timers were armed or stopped so far.
uint64_t TimersChanges();
// Moves the clock on to nowUs, a whole base period, as one-period steps up
// to there would, without firing anything: the timers that fire at every
// step get the due times those steps would leave them. Only for a stretch
// in which no slower timer is due and no step is cut short.
void TimersSkipTo(int64_t nowUs);
