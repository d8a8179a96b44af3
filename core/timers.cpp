// SPDX-License-Identifier: MIT
#include "timers.h"

#include "observers.h"

namespace {

struct TimerSlot {
    bool armed;
    uint32_t periodMs;
    int64_t dueUs;
};

TimerSlot slots[MAX_TIMERS];
int64_t clockUs = 0;
uint64_t changes = 0;

// A step cut short by TimersInterrupt(): where it ended, and the ids after it.
bool stepping = false;  // a timer is firing
bool interrupting = false;
bool pending = false;
int64_t pendingNowUs = 0;
int pendingNextId = 0;

int64_t PeriodUs(uint32_t periodMs) {
    const int64_t us = int64_t{periodMs} * 1000;
    return us < 1 ? 1 : us;
}

}  // namespace

void TimersReset() {
    for (TimerSlot& s : slots) s = TimerSlot{};
    changes++;
    clockUs = 0;
    stepping = false;
    interrupting = pending = false;
}

int64_t TimersNow() {
    return clockUs;
}

uint32_t TimersArm(int id, uint32_t periodMs) {
    if (periodMs > MAX_TIMER_PERIOD_MS) periodMs = MAX_TIMER_PERIOD_MS;
    if (id < 0 || id >= MAX_TIMERS) return periodMs;
    TimerSlot& s = slots[id];
    changes++;
    s.armed = true;
    s.periodMs = periodMs;
    s.dueUs = clockUs + PeriodUs(periodMs);
    return periodMs;
}

void TimersStop(int id) {
    if (id < 0 || id >= MAX_TIMERS) return;
    changes++;
    slots[id].armed = false;
}

bool TimersArmed(int id, uint32_t* periodMs) {
    if (id < 0 || id >= MAX_TIMERS || !slots[id].armed) return false;
    if (periodMs != nullptr) *periodMs = slots[id].periodMs;
    return true;
}

bool TimersDueAt(int id, int64_t* dueUs) {
    if (id < 0 || id >= MAX_TIMERS || !slots[id].armed) return false;
    *dueUs = slots[id].dueUs;
    return true;
}

static void StepFrom(int64_t nowUs, int firstId, void (*fire)(int id)) {
    for (int id = firstId; id < MAX_TIMERS; id++) {
        TimerSlot& s = slots[id];
        if (!s.armed || s.dueUs > nowUs) continue;
        // Next due time first, so a timer that re-arms itself in its own
        // callback keeps the new period; all missed expiries merge into this one.
        const int64_t period = PeriodUs(s.periodMs);
        s.dueUs += ((nowUs - s.dueUs) / period + 1) * period;
        stepping = true;
        fire(id);
        stepping = false;
        if (interrupting) {
            interrupting = false;
            pending = true;
            pendingNowUs = nowUs;
            pendingNextId = id + 1;
            return;
        }
    }
}

void TimersStep(int64_t nowUs, void (*fire)(int id)) {
    clockUs = nowUs;
    pending = false;  // what it left due is due in this step too
    StepFrom(nowUs, 0, fire);
}

void TimersInterrupt() {
    if (stepping) interrupting = true;
}

void TimersResume(void (*fire)(int id)) {
    if (!pending) return;
    pending = false;
    StepFrom(pendingNowUs, pendingNextId, fire);
}

bool TimersCut(int* resumeId) {
    if (pending) *resumeId = pendingNextId;
    return pending;
}

int64_t TimersNextSlowDue() {
    int64_t next = INT64_MAX;
    for (const TimerSlot& s : slots) {
        if (s.armed && PeriodUs(s.periodMs) > BASE_PERIOD_US && s.dueUs < next) next = s.dueUs;
    }
    return next;
}

uint64_t TimersChanges() {
    return changes;
}

void TimersSkipTo(int64_t nowUs) {
    for (TimerSlot& s : slots) {
        const int64_t period = PeriodUs(s.periodMs);
        if (!s.armed || period > BASE_PERIOD_US || s.dueUs > nowUs) continue;
        // As StepFrom() leaves it after each step: the first expiry after the clock.
        s.dueUs += ((nowUs - s.dueUs) / period + 1) * period;
    }
    clockUs = nowUs;
    pending = false;
}

void ArmTimer(int id, uint32_t periodMs) {
    NotifyTimerArmed(id, TimersArm(id, periodMs));
}

void StopTimer(int id) {
    TimersStop(id);
    NotifyTimerStopped(id);
}
