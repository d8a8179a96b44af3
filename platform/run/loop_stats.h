// SPDX-License-Identifier: MIT
// What a window's loop counts for measuring (TOLVENAR_STATS=1), and the line
// it prints at exit: the same on every front end, so that the benchmarks
// read one format. The tick rate counts running time only: the time between
// two ticks that a pause fell between is left out, with that interval.
#pragma once

#include <cstdint>
#include <string>

struct LoopStats {
    int64_t ticks = 0;
    int64_t frames = 0;
    int64_t firstFrameUs = -1;  // -1 until the first frame is shown
    int64_t lastTickUs = -1;    // -1 until the first tick
    int64_t runningUs = 0;      // the intervals between ticks with no pause in them
    int64_t intervals = 0;
    bool paused = false;        // since the last tick
    int64_t lastPeriod = 0;     // the game's clock at the last tick
    int64_t lastMerged = 0;     // and the periods merged into stalls by then
};

// The game advanced at `nowUs` (microseconds since the program started) to
// `period`, `merged` of all its periods having been merged into stalls. One
// step may pass over quiet periods (each a tick the game had no need to take
// one by one) or merge a stall's (ticks that were lost): the count is of the
// ticks the game took or passed over, not of the loop's steps.
void LoopStatsTick(LoopStats* s, int64_t nowUs, int64_t period, int64_t merged);
// A frame of the game itself was shown (not one with a band or a box over it).
void LoopStatsFrame(LoopStats* s, int64_t nowUs);
// The game is paused now: the interval up to the next tick is not running time.
void LoopStatsPaused(LoopStats* s);
// "tolvenar: N ticks and N frames, ... (R ticks/s); first frame T ms after start"
std::string LoopStatsLine(const LoopStats& s);
