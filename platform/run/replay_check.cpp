// SPDX-License-Identifier: MIT
// Recordings in the headless driver: played back and checked, or turned into
// a script of the driver's own commands.
#include <cstdint>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "commands.h"
#include "platform.h"
#include "replay.h"
#include "state_digest.h"

namespace {

FILE* out = stdout;
FILE* err = stderr;

bool Load(const char* path, Replay* replay) {
    std::string error;
    if (ReplayLoad(path, replay, &error)) return true;
    std::fprintf(err, "tolvenar-headless: %s\n", error.c_str());
    return false;
}

// No score is kept: the recording brings its own. Nothing here shows a
// frame, so none is drawn.
void Start(Replay& replay) {
    SetBackBufferDrawing(false);
    GameConfig config;
    config.seed = replay.seed;
    config.storedBest = replay.highScore;
    GameCreate(config);
    ReplayPlayStart(replay);
}

// The script so far: single steps are gathered into one `tick N`, which ends
// where the notice opens, since the driver runs the lines after such a tick
// inside the notice, as the recording's inputs were.
int64_t pendingTicks = 0;
bool noticeWasOpen = false;

void FlushTicks() {
    if (pendingTicks > 0) std::fprintf(out, "tick %lld\n", static_cast<long long>(pendingTicks));
    pendingTicks = 0;
}

void TraceScript(ReplayEventKind kind, int64_t value, int64_t count) {
    if (kind == ReplayEventKind::Step && value == 1) {
        pendingTicks += count;
        if (GameViewNow().noticeOpen && !noticeWasOpen) FlushTicks();
    } else {
        FlushTicks();
        switch (kind) {
        case ReplayEventKind::Step: std::fprintf(out, "step %lld\n", static_cast<long long>(value)); break;
        case ReplayEventKind::KeyDown: std::fprintf(out, "press %s\n", ReplayKeyName(static_cast<int>(value)).c_str()); break;
        case ReplayEventKind::KeyUp: std::fprintf(out, "release %s\n", ReplayKeyName(static_cast<int>(value)).c_str()); break;
        case ReplayEventKind::Dismiss: std::fprintf(out, "press escape\n"); break;
        case ReplayEventKind::Check: break;
        }
    }
    noticeWasOpen = GameViewNow().noticeOpen;
}

}  // namespace

int PlayReplayFile(const char* path, FILE* output, FILE* errors) {
    out = output;
    err = errors;
    Replay replay;
    if (!Load(path, &replay)) return 2;
    Start(replay);
    ReplayPlayTo(INT64_MAX);
    const ReplayResult result = ReplayFinish();
    SetBackBufferDrawing(true);
    if (result.verdict == ReplayVerdict::Match) {
        std::fprintf(out, "%s: %s\n", path, result.message.c_str());
        return 0;
    }
    std::fflush(out);
    std::fprintf(err, "tolvenar-headless: %s: %s\n", path, result.message.c_str());
    return ReplayExitCode(result.verdict);
}

int PrintReplayScript(const char* path, FILE* output, FILE* errors) {
    out = output;
    err = errors;
    Replay replay;
    if (!Load(path, &replay)) return 2;
    Start(replay);
    std::fprintf(out, "# %s, recorded by tolvenar %s: %lld periods%s\n", path, replay.program.c_str(),
                static_cast<long long>(replay.endPeriod), replay.ended ? "" : ", cut off");
    std::fprintf(out, "seed %u\nset highScore %d\n", replay.seed, replay.highScore);
    pendingTicks = 0;
    noticeWasOpen = false;
    ReplaySetTrace(TraceScript);
    ReplayPlayTo(INT64_MAX);
    ReplaySetTrace(nullptr);
    FlushTicks();
    const ReplayResult result = ReplayFinish();
    SetBackBufferDrawing(true);
    if (result.verdict == ReplayVerdict::Bad) {
        std::fflush(out);
        std::fprintf(err, "tolvenar-headless: %s: %s\n", path, result.message.c_str());
        return 2;
    }
    if (replay.ended) std::fprintf(out, "# the recording's final digest is %s\n", DigestText(replay.endDigest).c_str());
    std::fprintf(out, "digest\n");
    return 0;
}
