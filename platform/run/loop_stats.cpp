// SPDX-License-Identifier: MIT
#include "loop_stats.h"

#include <cstdio>

void LoopStatsTick(LoopStats* s, int64_t nowUs, int64_t period, int64_t merged) {
    // A game created again (a board's challenge) starts its clock over.
    if (period < s->lastPeriod || merged < s->lastMerged) s->lastPeriod = s->lastMerged = 0;
    int64_t ticks = (period - s->lastPeriod) - (merged - s->lastMerged);
    if (ticks < 1) ticks = 1;
    s->lastPeriod = period;
    s->lastMerged = merged;
    s->ticks += ticks;
    if (s->lastTickUs >= 0 && !s->paused) {
        s->runningUs += nowUs - s->lastTickUs;
        s->intervals += ticks;
    }
    s->lastTickUs = nowUs;
    s->paused = false;
}

void LoopStatsFrame(LoopStats* s, int64_t nowUs) {
    s->frames++;
    if (s->firstFrameUs < 0) s->firstFrameUs = nowUs;
}

void LoopStatsPaused(LoopStats* s) {
    s->paused = true;
}

std::string LoopStatsLine(const LoopStats& s) {
    // From the first tick to the last, so that neither start-up nor shutting
    // down (the last save, the sound) dilutes the rate.
    const double running = static_cast<double>(s.runningUs) / 1e6;
    char line[256];
    std::snprintf(line, sizeof line,
                  "tolvenar: %lld ticks and %lld frames, %.2f s of running time from the first tick to the last "
                  "(%.2f ticks/s); first frame %.1f ms after start",
                  static_cast<long long>(s.ticks), static_cast<long long>(s.frames), running,
                  running > 0 ? static_cast<double>(s.intervals) / running : 0.0,
                  static_cast<double>(s.firstFrameUs) / 1e3);
    return line;
}
