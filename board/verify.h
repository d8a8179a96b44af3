// SPDX-License-Identifier: MIT
// Checks a submitted recording by playing it in the game itself. The game
// keeps its state in globals, so one process verifies one recording at a
// time; the server runs these calls in worker processes of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A six-minute game to stage 17 (the longest real game we have) is about
// 23,000 periods and 41 KB. The limits below leave ten times the time and
// about twenty-five times the size.
constexpr int64_t kPeriodsPerSecond = 64;
constexpr int64_t kDefaultMaxPeriods = 60 * 60 * kPeriodsPerSecond;  // one hour of play
constexpr size_t kDefaultMaxRecordingBytes = size_t{1} << 20;
constexpr int kDefaultBudgetMs = 10000;

struct VerifyLimits {
    size_t maxBytes = kDefaultMaxRecordingBytes;
    int64_t maxPeriods = kDefaultMaxPeriods;  // the recording's last period
    int budgetMs = kDefaultBudgetMs;          // CPU time for the playback
};

struct VerifyResult {
    bool ok = false;
    std::string error;      // one line when !ok
    bool overBudget = false;  // the playback ran out of time
    uint32_t seed = 0;      // the recording's seed line
    int64_t score = 0;      // at the game over
    int32_t stage = 0;
    int64_t periods = 0;    // the game's length, from its Enter to the recording's end
    int64_t recordingPeriods = 0;  // the recording's, from the program's start
};

// Plays `text` and accepts it only when it parses, plays to its recorded end
// digest, holds exactly one game that starts with its first input (the
// Enter) and ends in a game over. Score, stage and length are the replay's.
VerifyResult VerifyRecording(std::string_view text, const VerifyLimits& limits);

// The seed line of a recording's header, read without playing it: a cheap
// check before the playback. False when the header does not have one.
bool RecordingSeed(std::string_view text, uint32_t* seed);
