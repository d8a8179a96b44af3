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
// 0-255. Periods never go down; they have at most 12 digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- input: what every backend calls instead of OnKeyDown(), OnKeyUp() and
// GameClockNoticeClosed(), so that every backend records the same way. While
// a recording is played back they do nothing: the recording's inputs go in.
void InputKeyDown(int virtualKey);
void InputKeyUp(int virtualKey);
void InputNoticeClosed();

// The game clock tells the recorder of every step it makes.
void ReplayClockStepped(int64_t fromPeriod, int64_t toPeriod);

// A digest line after each step that reaches or passes a multiple of this.
constexpr int64_t REPLAY_CHECK_PERIODS = 64;
constexpr int REPLAY_FORMAT_VERSION = 1;

// ---- recording ----
// Starts recording into `path`, replacing any file there; call after
// GameCreate(), before the first step: the header takes the seed and the high
// score from the state. `program` starts the message if writing fails later,
// which stops the recording and not the game. False with the reason.
bool RecordStart(const char* path, const char* program, std::string* error);
// Ends the file with the final state and its digest, and closes it.
void RecordFinish();
bool Recording();

// ---- the file ----
enum class ReplayEventKind { KeyDown, KeyUp, Dismiss, Step, Check };

struct ReplayEvent {
    int64_t period;
    ReplayEventKind kind;
    int64_t value;    // the key, or the periods a step covered
    uint64_t digest;  // of a check
};

struct Replay {
    std::string program;
    uint32_t seed = 0;
    int32_t highScore = 0;
    std::vector<ReplayEvent> events;
    bool ended = false;  // it has its end line; else it was cut off
    int64_t endPeriod = 0;  // of the end line, or of the last event
    uint64_t endDigest = 0;
    std::string endState;  // the state line's name=value pairs
};

// Reads and checks a whole recording; false with a one-line reason
// ("line 7: ..."). A file cut off after a whole line is a good recording
// without its end; one cut in the middle of a line is refused.
bool ReplayParse(const std::string& text, Replay* replay, std::string* error);
bool ReplayLoad(const char* path, Replay* replay, std::string* error);

// ---- playback ----
// Starts playing `replay` (kept by reference) after GameCreate(), before the
// first step: its seed and high score replace the backend's.
void ReplayPlayStart(const Replay& replay);
bool ReplayPlaying();
// Plays every event up to base period `period`, stepping the clock as
// recorded; true while the recording goes on after it.
bool ReplayPlayTo(int64_t period);

// Called for each step and input of the playback, as it happens (a step
// covering one period, or several; key codes; a dismissal).
void ReplaySetTrace(void (*trace)(ReplayEventKind kind, int64_t value));

enum class ReplayVerdict { Match, Differs, NoEnd };
struct ReplayResult {
    ReplayVerdict verdict;
    std::string message;  // one line
};
// Once ReplayPlayTo() has played it all: the final state against the
// recording's, naming the first value that differs.
ReplayResult ReplayFinish();

// The text of a key in a recording, and back.
std::string ReplayKeyName(int virtualKey);
bool ParseReplayKey(const std::string& text, int* virtualKey);
