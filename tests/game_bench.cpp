// SPDX-License-Identifier: MIT
// What one frame of the game costs, on a typical field (4 vehicles, 3 balls,
// 2 explosions) and on the busiest the pools allow (200 of each):
//
//   FrameTick/...     the core's frame alone: the game drawing into the back
//                     buffer and moving everything one step
//   held:...          a player holding Space at stage 20 (--count only)
//   FramePresent/...  that, then the present step as the desktop does it:
//                     the frame copied into a surface of the window's size and
//                     pixel format (no display, so not the X server's own copy)
//
// each with warm caches (frames back to back) and cold ones (a buffer larger
// than the last-level cache is read between frames, outside the timing).
//
//   tolvenar_game_bench                       Google Benchmark timings
//   tolvenar_game_bench --count=FIELD:PART [--frames=N]
//       FIELD is typical or full, PART frame or present: N frames (100) with
//       callgrind collecting only around that part of each, e.g.
//       GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x1000000000
//       valgrind --tool=callgrind --collect-atstart=no tolvenar_game_bench --count=typical:frame
//       (tests/bench/callgrind.sh runs them all).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "canvas.h"
#include "clock.h"
#include "frame_copy.h"
#include "game.h"
#include "draw.h"
#include "platform.h"
#include "tables.h"

namespace {

Enemy savedEnemies[POOL_SIZE];
Shell savedShells[POOL_SIZE];
Effect savedEffects[POOL_SIZE];

void Start(int vehicles, int balls, int explosions) {
    GameConfig config;
    config.seed = 1;
    GameCreate(config);
    OnKeyDown(KEY_ENTER);
    game.life = 1000000;
    // Spread over the field, some clipped at the edges; nothing lands or
    // escapes within a tick, so every frame does the same work.
    for (int i = 0; i < vehicles; i++) {
        enemies[i] = Enemy{-10 + (i * 37) % 935, 269, i % 10, 1, i % 2 == 0, true};
        if (enemies[i].x < 0) enemies[i].fromLeft = true;
    }
    for (int i = 0; i < balls; i++) {
        const int x = -20 + (i * 53) % 990;
        shells[i] = Shell{x, 276, x, 40 + (i * 7) % 250, 100, 45, i % 4, 0.0, true, true};
    }
    for (int i = 0; i < explosions; i++) {
        effects[i] = Effect{-30 + (i * 41) % 1000, 250 + (i % 60), i % 10, i % 2, true};
    }
    std::memcpy(savedEnemies, enemies, sizeof enemies);
    std::memcpy(savedShells, shells, sizeof shells);
    std::memcpy(savedEffects, effects, sizeof effects);
}

void StartField(const std::string& field) {
    if (field == "full") {
        Start(POOL_SIZE, POOL_SIZE, POOL_SIZE);
    } else {
        Start(4, 3, 2);
    }
}

// Puts the field back as it was; a copy of 600 small records.
void Restore() {
    std::memcpy(enemies, savedEnemies, sizeof enemies);
    std::memcpy(shells, savedShells, sizeof shells);
    std::memcpy(effects, savedEffects, sizeof effects);
}

// The present step as the desktop does it, without the update of the window.
void Present(SDL_Surface* surface) {
    SDL_Rect rects[CANVAS_MAX_CHANGES];
    int count;
    CopyFrameToSurface(BackBuffer(), surface, FramePlace{1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT}, rects, count);
    benchmark::DoNotOptimize(rects);
}

// A surface like the X11 window surface on a 24-bit display.
SDL_Surface* WindowLikeSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, CANVAS_WIDTH, CANVAS_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (s == nullptr) {
        std::fprintf(stderr, "game_bench: SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    return s;
}

// Reading a buffer larger than the last-level cache pushes the frame's
// pictures, canvas and records out of it. Machines report their cache in
// odd ways (a virtual machine may report the whole package's), so the size
// is twice the reported one, at least 64 MB and at most 1 GB.
std::vector<unsigned char>& FlushBuffer() {
    static std::vector<unsigned char> buffer;
    if (buffer.empty()) {
        long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
        if (llc <= 0) llc = sysconf(_SC_LEVEL2_CACHE_SIZE);
        size_t size = llc > 0 ? 2 * static_cast<size_t>(llc) : 0;
        if (size < (size_t{64} << 20)) size = size_t{64} << 20;
        if (size > (size_t{1} << 30)) size = size_t{1} << 30;
        buffer.assign(size, 1);
    }
    return buffer;
}

void FlushCaches() {
    std::vector<unsigned char>& buffer = FlushBuffer();
    unsigned sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i];
    benchmark::DoNotOptimize(sum);
}

enum class Part { Frame, FramePresent };

void Run(benchmark::State& state, const char* field, Part part, bool cold) {
    StartField(field);
    SDL_Surface* surface = WindowLikeSurface();
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        if (cold) FlushCaches();
        state.ResumeTiming();
        FrameTick();
        if (part == Part::FramePresent) Present(surface);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(surface);
}

// Cold frames wait for the flush, which the timing leaves out but the clock
// does not: a fixed number of them keeps the run short.
constexpr int COLD_FRAMES = 40;

#define FRAME_BENCH(name, field, part)                                                                  \
    void name##_Warm(benchmark::State& s) { Run(s, field, part, false); }                               \
    void name##_Cold(benchmark::State& s) { Run(s, field, part, true); }                                \
    BENCHMARK(name##_Warm)->Name(#name "/warm")->Unit(benchmark::kMicrosecond);                         \
    BENCHMARK(name##_Cold)->Name(#name "/cold")->Unit(benchmark::kMicrosecond)->Iterations(COLD_FRAMES)

FRAME_BENCH(FrameTickTypical, "typical", Part::Frame);
FRAME_BENCH(FrameTickFullPools, "full", Part::Frame);
FRAME_BENCH(FramePresentTypical, "typical", Part::FramePresent);
FRAME_BENCH(FramePresentFullPools, "full", Part::FramePresent);

// A player holding Space at stage 20: the keyboard's auto-repeat (25 a
// second, every third period or so) fires as fast as the game allows, and
// vehicles come every 200 ms. Ten seconds of play fill the field first.
// Lives are set beyond reach, as a benchmark may: a player cannot.
int64_t heldTick = 0;

void HeldStep() {
    if (heldTick % 3 == 0) OnKeyDown(KEY_SPACE);
    heldTick++;
    GameClockStepTo(GameClockPeriod() + 1);
}

void StartHeld() {
    GameConfig config;
    config.seed = 3;
    GameCreate(config);
    OnKeyDown(KEY_ENTER);
    OnKeyUp(KEY_ENTER);
    GameClockStepTo(1);
    game.life = 1000000;
    game.score = static_cast<int32_t>(BAND_EDGE[19]);
    UpdateStage();
    for (int i = 0; i < 640; i++) HeldStep();
}

// Held Space: FrameTick through the game's own clock, the present as the
// desktop does it, or (whole) the present of the whole frame: the floor.
int CountHeld(const std::string& part, int frames) {
    StartHeld();
    SDL_Surface* surface = WindowLikeSurface();
    Present(surface);
    int shots = 0, vehicles = 0, partial = 0;
    for (int i = 0; i < frames; i++) {
        if (part == "frame") CALLGRIND_TOGGLE_COLLECT;
        HeldStep();
        if (part == "frame") CALLGRIND_TOGGLE_COLLECT;
        if (part == "whole") surface->userdata = nullptr;
        SDL_Rect rects[CANVAS_MAX_CHANGES];
        int count;
        if (part != "frame") CALLGRIND_TOGGLE_COLLECT;
        partial += CopyFrameToSurface(BackBuffer(), surface, FramePlace{1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT}, rects, count);
        if (part != "frame") CALLGRIND_TOGGLE_COLLECT;
        for (int k = 0; k < POOL_SIZE; k++) {
            shots += shells[k].active ? 1 : 0;
            vehicles += enemies[k].active ? 1 : 0;
        }
    }
    SDL_FreeSurface(surface);
    std::printf("game_bench: %d frames (held:%s), stage %d, on average %.1f balls and %.1f vehicles, %d%% presented in parts\n",
                frames, part.c_str(), game.stage, double(shots) / frames, double(vehicles) / frames, 100 * partial / frames);
    return 0;
}

// Runs `frames` frames with callgrind collecting only around the part asked for.
int CountMode(const std::string& what, int frames) {
    const size_t colon = what.find(':');
    const std::string field = what.substr(0, colon);
    const std::string part = colon == std::string::npos ? "" : what.substr(colon + 1);
    if (field == "held" && (part == "frame" || part == "present" || part == "whole")) return CountHeld(part, frames);
    if ((field != "typical" && field != "full") || (part != "frame" && part != "present")) {
        std::fprintf(stderr,
                     "game_bench: --count needs typical or full, then :frame or :present, or held, then :frame, "
                     ":present or :whole, not '%s'\n",
                     what.c_str());
        return 2;
    }
    StartField(field);
    SDL_Surface* surface = WindowLikeSurface();
    // Once untimed: the first frame lays the pictures and touches every page.
    Restore();
    FrameTick();
    Present(surface);
    for (int i = 0; i < frames; i++) {
        Restore();
        if (part == "frame") CALLGRIND_TOGGLE_COLLECT;
        FrameTick();
        if (part == "frame") CALLGRIND_TOGGLE_COLLECT;
        if (part == "present") CALLGRIND_TOGGLE_COLLECT;
        Present(surface);
        if (part == "present") CALLGRIND_TOGGLE_COLLECT;
    }
    SDL_FreeSurface(surface);
    std::printf("game_bench: %d frames (%s)\n", frames, what.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return BenchMain(
        "game_bench", argc, argv, CountMode, [](const std::string&) { return false; }, [] { return -1; });
}
