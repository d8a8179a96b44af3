// SPDX-License-Identifier: MIT
// Replays: a game recorded as the seed, the high score it started from, every
// input the core received and the steps of the clock, and played back exactly.
// The file is text, one event per line, written as the game goes:
//
//   tolvenar-replay 1          the format and its version
//   program 1.0.0              the program that recorded it
//   seed 1712345678            the random generator's seed
//   highscore 2300             the best score when the game started
//   320 down enter             PERIOD EVENT: what happened after the clock's
//   325 up enter                 step to base period PERIOD (0: before any)
//   640 digest 0123456789abcdef  the state's digest, after each step that
//                                reaches or passes a multiple of 64 periods
//   1003 step 3                this step covered 3 periods (a stall); every
//                                other step covers one
//   5000 dismiss               the game-over notice was dismissed
//   5123 state score=1200 ...  at the end: every value that is not zero
//   5123 end 9f2c3a1b7d4e5f60  and the final digest
//
// Keys are enter, space, left, right, up, down, escape, or a virtual-key code
// 0-255. Periods never go down, and go no further than REPLAY_MAX_PERIODS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform.h"

// A recording hears the game through an observer (platform.h): what reached
// the controls, the dismissal of the notice, every step of the clock (before
// it, as the recording may have to end first, and after it).

// A digest line after each step that reaches or passes a multiple of this.
constexpr int64_t REPLAY_CHECK_PERIODS = 64;
static_assert(REPLAY_CHECK_PERIODS == GAME_CHECK_PERIODS, "quiet stretches stop where a digest line is due");
constexpr int REPLAY_FORMAT_VERSION = 1;

// What a recording may hold, far beyond real ones, so that checking a
// recording from anyone takes bounded time and memory. A six-minute game to
// stage 17 is 23,184 periods in 41,672 bytes, its longest line under 2 KB;
// the fullest state line possible is under 200 KB.
constexpr int64_t REPLAY_MAX_PERIODS = int64_t{24} * 60 * 60 * 64;  // 24 hours of play
constexpr int64_t REPLAY_MAX_FILE_BYTES = int64_t{64} << 20;        // 64 MiB
constexpr int64_t REPLAY_MAX_LINE_BYTES = int64_t{1} << 20;         // 1 MiB, the newline included

// ---- recording ----
// Starts recording into `path`, replacing any file there; call after
// GameCreate(), before the first step: the header takes the seed and the high
// score from the state. `program` starts the message if the recording stops
// early, which stops the recording and not the game. False with the reason.
bool RecordStart(const char* path, const char* program, std::string* error);
// Ends the file with the final state and its digest, and closes it; false
// when the recording stopped early (a write failed, or it reached the limits
// above: it then ends where it stopped, a good recording of the game so far).
// Either way the reason has been said once on standard error.
bool RecordFinish();
bool Recording();
// The recording so far, ended as RecordFinish() would end it now, while the
// recording goes on: a game over offered as a file of its own (the browser
// keeps its recording in memory). False when nothing is being recorded.
bool RecordSoFar(std::string* text);

// ---- the file ----
enum class ReplayEventKind { KeyDown, KeyUp, Dismiss, Step, Check };

struct ReplayEvent {
    int64_t period;
    ReplayEventKind kind;
    int64_t value;    // the key, or the periods a step covered
    uint64_t digest;  // of a check
};

// A recording checked whole by ReplayLoad() and kept open to be played: its
// events are read from the file as they are played, so that memory stays the
// same whatever its length.
struct Replay {
    std::string path;
    std::string program;
    uint32_t seed = 0;
    int32_t highScore = 0;
    bool ended = false;     // it has its end line; else it was cut off
    int64_t endPeriod = 0;  // of the end line, or of the last event
    uint64_t endDigest = 0;
    std::string endState;  // the state line's name=value pairs
    int64_t eventLines = 0;  // the lines of events before the state line
    int64_t cutLine = 0;     // a last line without its newline, left out; 0: none

    Replay() = default;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    ~Replay();

    std::FILE* file = nullptr;  // the recording, or a copy of one that cannot be read twice
};

// Reads and checks a whole recording, as a stream; false with a one-line
// reason ("PATH: line 7: ..."). A last line without its newline (a program
// stopped while writing it, a full disk) is left out, and the rest is a good
// recording without its end. Anything beyond the limits above is refused as
// soon as it is seen.
bool ReplayLoad(const char* path, Replay* replay, std::string* error);

// ---- playback ----
// Starts playing `replay` (kept by reference, open) after GameCreate(),
// before the first step: its seed and high score replace the backend's, and
// from then on the player's keys reach only the comforts (platform.h).
void ReplayPlayStart(Replay& replay);
// Plays every event up to base period `period`, stepping the clock as
// recorded (quiet stretches in one go, see GameClockRunTo()); true while the
// recording goes on after it.
bool ReplayPlayTo(int64_t period);

// Called for each step and input of the playback, as it happens: `count`
// steps covering `value` periods each (one period, or a stall of several),
// key codes, a dismissal.
void ReplaySetTrace(void (*trace)(ReplayEventKind kind, int64_t value, int64_t count));

// Bad: the file changed while it was played, and no longer reads as it did.
enum class ReplayVerdict { Match, Differs, NoEnd, Bad };
struct ReplayResult {
    ReplayVerdict verdict;
    std::string message;  // one line
};
// Once ReplayPlayTo() has played it all: the final state against the
// recording's, naming the first value that differs.
ReplayResult ReplayFinish();
// The exit code of a program that checked a recording: 0 the same, 1 it
// differs, 3 cut off, 2 unreadable.
int ReplayExitCode(ReplayVerdict verdict);

// "2:06" or "25:03:20": periods as time of play.
std::string ReplayPlayTime(int64_t periods);

// The text of a key in a recording, and back.
std::string ReplayKeyName(int virtualKey);
bool ParseReplayKey(const std::string& text, int* virtualKey);
