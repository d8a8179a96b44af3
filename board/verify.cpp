// SPDX-License-Identifier: MIT
// The one place where the board meets the game: a recording is parsed and
// played by the replay code every program uses, in the game as platform.h
// creates it.
#include "verify.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>

#include "platform.h"
#include "replay.h"
#include "state_fields.h"

namespace {

// What the playback saw, gathered by the trace (a plain function pointer).
struct Watch {
    bool sawInput = false;
    bool firstInputStarts = false;
    ReplayEventKind firstKind = ReplayEventKind::KeyDown;
    int64_t firstValue = 0;
    int64_t firstPeriod = 0;
    int starts = 0;
    int64_t startPeriod = 0;
} watch;

std::string InputText(ReplayEventKind kind, int64_t value) {
    switch (kind) {
    case ReplayEventKind::KeyDown: return "down " + ReplayKeyName(static_cast<int>(value));
    case ReplayEventKind::KeyUp: return "up " + ReplayKeyName(static_cast<int>(value));
    default: return "dismiss";
    }
}

const GameState& State() {
    GameStateView s;
    GameReadState(&s);
    return *s.game;
}

// Called before the game takes each input, so `running` is still the state
// the key meets.
void Trace(ReplayEventKind kind, int64_t value, int64_t /*count*/) {
    if (kind == ReplayEventKind::Step || kind == ReplayEventKind::Check) return;
    const bool starts = kind == ReplayEventKind::KeyDown && value == KEY_ENTER && !State().running;
    const int64_t period = GameViewNow().period;
    if (!watch.sawInput) {
        watch.sawInput = true;
        watch.firstInputStarts = starts;
        watch.firstKind = kind;
        watch.firstValue = value;
        watch.firstPeriod = period;
    }
    if (starts) {
        if (watch.starts == 0) watch.startPeriod = period;
        watch.starts++;
    }
}

std::string PlayTime(int64_t periods) {
    const int64_t s = periods / kPeriodsPerSecond;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

int64_t CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

VerifyResult Refuse(VerifyResult r, std::string why) {
    r.ok = false;
    r.error = std::move(why);
    return r;
}

}  // namespace

bool RecordingSeed(std::string_view text, uint32_t* seed) {
    // The seed is the third line; only its own few bytes are looked at.
    size_t at = 0;
    for (int line = 0; line < 2; line++) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) return false;
        at++;
    }
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos || end - at > 20) return false;
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 5) != "seed " || line.size() == 5 || line.size() > 15) return false;
    uint64_t n = 0;
    for (char c : line.substr(5)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX) return false;
    *seed = static_cast<uint32_t>(n);
    return true;
}

VerifyResult VerifyRecording(std::string_view text, const VerifyLimits& limits) {
    VerifyResult r;
    if (text.size() > limits.maxBytes) {
        return Refuse(r, "the recording is " + std::to_string(text.size()) + " bytes, more than the " +
                             std::to_string(limits.maxBytes) + " this board takes");
    }
    // The replay code reads a recording as a file, a line at a time: the
    // text goes into an anonymous file in memory, never onto the disk.
    const int fd = memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0) return Refuse(r, std::string("cannot hold the recording: ") + std::strerror(errno));
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            return Refuse(r, std::string("cannot hold the recording: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Replay replay;
    std::string error;
    const bool loaded = ReplayLoad(path.c_str(), &replay, &error);
    close(fd);  // the replay keeps its own descriptor open
    if (!loaded) {
        // The message starts with the path, which means nothing to a player.
        if (error.rfind(path, 0) == 0) error.erase(0, path.size() + (error.size() > path.size() + 1 ? 2 : 0));
        return Refuse(r, "not a good recording: " + error);
    }
    if (replay.cutLine != 0) return Refuse(r, "the recording is cut off in the middle of a line");
    r.seed = replay.seed;
    if (!replay.ended) return Refuse(r, "the recording is cut off: it has no end line");
    if (replay.endPeriod > limits.maxPeriods) {
        return Refuse(r, "the recording claims " + PlayTime(replay.endPeriod) + " of play; this board verifies games of up to " +
                             PlayTime(limits.maxPeriods));
    }

    GameConfig config;
    config.seed = replay.seed;
    config.storedBest = replay.highScore;
    GameCreate(config);
    watch = Watch{};
    ReplaySetTrace(Trace);
    ReplayPlayStart(replay);
    // In slices, so that the time spent is looked at now and then. CPU time,
    // not wall-clock time: a busy machine must not refuse an honest game.
    // The server kills a verifier whose wall-clock time runs far over.
    const int64_t start = CpuMicroseconds();
    const int64_t budget = int64_t{limits.budgetMs} * 1000;
    constexpr int64_t kSlice = 1024;
    bool more = true;
    for (int64_t to = kSlice; more; to += kSlice) {
        more = ReplayPlayTo(to);
        if (more && CpuMicroseconds() - start > budget) {
            ReplaySetTrace(nullptr);
            r.overBudget = true;
            return Refuse(r, "verifying the recording took more than " + std::to_string(limits.budgetMs) +
                                 " ms of CPU time; it was stopped at " + PlayTime(GameViewNow().period) + " of play");
        }
    }
    ReplaySetTrace(nullptr);
    const ReplayResult result = ReplayFinish();
    if (result.verdict != ReplayVerdict::Match) return Refuse(r, "the recording does not play as recorded: " + result.message);

    if (watch.starts == 0) return Refuse(r, "no game is started in the recording: a challenge begins with Enter");
    if (!watch.firstInputStarts) {
        return Refuse(r, "the recording's first input is '" + InputText(watch.firstKind, watch.firstValue) +
                             "' at period " + std::to_string(watch.firstPeriod) +
                             "; a challenge begins with the Enter that starts the game");
    }
    if (watch.starts > 1) {
        return Refuse(r, "the recording holds " + std::to_string(watch.starts) +
                             " games; a challenge is one game, from its Enter to its game over");
    }
    const GameState& game = State();
    if (!game.gameOverShown || game.running) {
        return Refuse(r, "the game does not end in a game over (it stops at stage " + std::to_string(game.stage) + " with " +
                             std::to_string(game.life) + " lives)");
    }
    r.ok = true;
    r.score = game.score;
    r.stage = game.stage;
    r.periods = replay.endPeriod - watch.startPeriod;
    r.recordingPeriods = replay.endPeriod;
    return r;
}
