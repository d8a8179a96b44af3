// SPDX-License-Identifier: MIT
// The board's check of a recording: real games pass with the replay's own
// numbers, and every kind of bad recording is refused with its reason.
#include <gtest/gtest.h>

#include <regex>

#include "board_test_util.h"
#include "verify.h"

namespace {

// Reads a stored reference recording from the folder that TOLVENAR_GOLDEN_REPLAYS names.
std::string Golden(const char* name) {
    return ReadFile(std::string(TOLVENAR_GOLDEN_REPLAYS) + "/" + name);
}

// The recording with the digest line of `period` changed in its first digit.
std::string DigestFlipped(std::string text, int period) {
    // The leading newline anchors the match to the start of a line, so period 64 cannot match
    // inside "1064 digest". The first digit becomes '1' if it was '0' and '0' otherwise, so it
    // always changes.
    const std::string line = "\n" + std::to_string(period) + " digest ";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        char& c = text[at + line.size()];
        c = c == '0' ? '1' : '0';
    }
    return text;
}

// Only the first occurrence is replaced; a missing one fails the test and returns the text
// unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(BoardVerify, ARealGameIsScoredByItsReplay) {
    // The six-minute game to stage 17: the numbers come from playing it.
    const VerifyResult r = VerifyRecording(Golden("long.replay"), VerifyLimits{});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.seed, 11u);
    EXPECT_EQ(r.score, 36100);
    EXPECT_EQ(r.stage, 17);
    EXPECT_EQ(r.periods, 23184);
}

// Idling 300 periods before the Enter changes neither score nor stage. The period count equals
// that of the same game started at once, so play is counted from the Enter.
TEST(BoardVerify, AGameStartedLateCountsFromItsEnter) {
    const std::string game = RecordGame(7, "tick 300\n" + std::string(kIdleGame));
    const VerifyResult r = VerifyRecording(game, VerifyLimits{});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.seed, 7u);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.stage, 1);
    const VerifyResult atOnce = VerifyRecording(RecordGame(7, kIdleGame), VerifyLimits{});
    ASSERT_TRUE(atOnce.ok) << atOnce.error;
    EXPECT_EQ(r.periods, atOnce.periods);
}

TEST(BoardVerify, BadRecordingsAreRefusedWithTheirReason) {
    const std::string idle = RecordGame(42, kIdleGame);
    ASSERT_TRUE(VerifyRecording(idle, VerifyLimits{}).ok);
    // endLine is the recording's last line, since the search for a newline starts before the final
    // one; beforeEnd is everything before the last " state".
    const std::string endLine = idle.substr(idle.rfind('\n', idle.size() - 2) + 1);
    const std::string beforeEnd = idle.substr(0, idle.rfind(" state"));
    const std::string longGame = Golden("long.replay");
    // " score=36100 " is 13 characters, which the score-edit case below skips past.
    const size_t score = longGame.find(" score=36100 ");
    ASSERT_NE(score, std::string::npos);

    // Reasons are matched as regular expressions, so an expected reason escapes its parentheses.
    // The 'hours claimed' case drops the last lines and writes a state and end line at period
    // 460800. At 64 periods a second that is 2:00:00, twice the default limit, and the case reuses
    // the real end line's last 17 characters.
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // a regular expression the reason must match
    } cases[] = {
        {"empty", "", "not a good recording: the file is empty"},
        {"garbage", "GET / HTTP/1.1\r\n\x01\xff\n", "not a good recording: line 1: not a Tolvenar replay"},
        {"cut in a line", idle.substr(0, idle.find('\n', idle.size() / 2) + 3), "cut off in the middle of a line"},
        {"cut after a line", idle.substr(0, idle.find('\n', idle.size() / 2) + 1), "cut off: it has no end line"},
        {"another version", Replaced(idle, "tolvenar-replay 1", "tolvenar-replay 2"), "format version '2'"},
        {"a seed too large", Replaced(idle, "seed 42", "seed 99999999999"), "'seed N' with N from 0"},
        {"a period too large", Replaced(idle, "\n64 digest", "\n9999999999999 digest"), "past the limit"},
        {"hours claimed", beforeEnd.substr(0, beforeEnd.rfind('\n') + 1) + "460800 state\n460800 end " +
                              endLine.substr(endLine.size() - 17),
         "claims 2:00:00 of play; this board verifies games of up to 1:00:00"},
        {"an input added", Replaced(idle, "\n64 digest", "\n30 down space\n64 digest"),
         "does not play as recorded: .*states parted between periods 0 and 64"},
        {"a digest edited", DigestFlipped(idle, 128), "does not play as recorded: .*parted between periods 64 and 128"},
        {"the score edited", longGame.substr(0, score) + " score=99900 " + longGame.substr(score + 13),
         "does not play as recorded: .*score is 36100 here, 99900 in the recording"},
        {"the seed changed", Replaced(idle, "seed 42", "seed 43"), "does not play as recorded"},
        {"no game", RecordGame(42, "tick 200\n"), "no game is started"},
        {"another key first", RecordGame(42, "press left\nrelease left\n" + std::string(kIdleGame)),
         "first input is 'down left' at period 0"},
        {"no game over", RecordGame(42, "press enter\nrelease enter\ntick 640\n"),
         "does not end in a game over \\(it stops at stage 1 with 20 lives\\)"},
        {"two games", RecordGame(42, std::string(kIdleGame) + "press escape\n" + kIdleGame), "holds 2 games"},
    };
    for (const Case& c : cases) {
        const VerifyResult r = VerifyRecording(c.text, VerifyLimits{});
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(std::regex_search(r.error, std::regex(c.error))) << c.what << ": " << r.error;
    }
}

TEST(BoardVerify, TheLimitsHold) {
    const std::string idle = RecordGame(5, kIdleGame);
    VerifyLimits small;
    small.maxBytes = idle.size() - 1;
    EXPECT_EQ(VerifyRecording(idle, small).error,
              "the recording is " + std::to_string(idle.size()) + " bytes, more than the " +
                  std::to_string(idle.size() - 1) + " this board takes");
    VerifyLimits shortGames;
    shortGames.maxPeriods = 6000;
    EXPECT_NE(VerifyRecording(idle, shortGames).error.find("this board verifies games of up to 0:01:33"), std::string::npos);
    VerifyLimits noTime;
    noTime.budgetMs = 0;
    const VerifyResult late = VerifyRecording(idle, noTime);
    EXPECT_TRUE(late.overBudget);
    EXPECT_NE(late.error.find("took more than 0 ms of CPU time; it was stopped at 0:00:16 of play"), std::string::npos) << late.error;
    // And the next recording plays from a clean start.
    EXPECT_TRUE(VerifyRecording(idle, VerifyLimits{}).ok);
}

// RecordingSeed reads only the header lines: the version, a program line, and a seed line that
// must end in a newline (CRLF too), with a seed from 0 to 4294967295. It refuses a missing program
// line and a seed that is empty, negative or too large.
TEST(BoardVerify, TheSeedIsReadFromTheHeaderAlone) {
    uint32_t seed = 0;
    EXPECT_TRUE(RecordingSeed("tolvenar-replay 1\nprogram x\nseed 4294967295\nhighscore 0\n", &seed));
    EXPECT_EQ(seed, 4294967295u);
    EXPECT_TRUE(RecordingSeed("tolvenar-replay 1\r\nprogram x\r\nseed 12\r\n", &seed));
    EXPECT_EQ(seed, 12u);
    for (const char* bad : {"", "tolvenar-replay 1\nprogram x\nseed 4294967296\n", "tolvenar-replay 1\nprogram x\nseed \n",
                            "tolvenar-replay 1\nprogram x\nseed -1\n", "tolvenar-replay 1\nprogram x\nseed 12",
                            "tolvenar-replay 1\nseed 12\n"}) {
        EXPECT_FALSE(RecordingSeed(bad, &seed)) << bad;
    }
}

}  // namespace
