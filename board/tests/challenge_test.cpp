// SPDX-License-Identifier: MIT
// Challenge games as every front end plays them (run/challenge.h), checked
// by the board's own verification: a challenge started in the middle of a
// session is the recording a fresh start gives, and the board takes it.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "board_test_util.h"
#include "challenge.h"
#include "commands.h"
#include "driver_game.h"
#include "platform.h"
#include "replay.h"
#include "state_fields.h"
#include "verify.h"

namespace {

// Enter, one ball, then nothing until the last life goes (about 1:47).
const char* const kGame = "press enter\nrelease enter\ntap space\ntick 20000\n";

void Play(const std::string& script) {
    std::string out, error;
    ASSERT_EQ(RunScriptText(script, &out, &error), 0) << error;
}

TEST(Challenge, AChallengeInTheMiddleOfASessionIsAFreshStart) {
    TempDir dir;
    const std::string data = dir.path + "/data";
    const std::string path = dir.path + "/challenge.replay";
    DriverConfig config;
    config.haveSeed = true;
    config.seed = 5;
    config.dataDir = data;
    config.challengeRecording = path;
    StartDriverGame(config);

    // The first Enter takes the waiting ticket.
    Play(kGame);
    ChallengeGame first;
    ASSERT_TRUE(ChallengeTakeFinished(&first));
    EXPECT_FALSE(ChallengeTakeFinished(&first)) << "a finished game is taken once";
    EXPECT_TRUE(first.whole);
    EXPECT_EQ(first.seed, 5u);
    const std::string firstText = ReadFile(path);

    // Without a ticket the next game is an ordinary one, and nothing is recorded.
    Play("tap escape\npress enter\nrelease enter\nset highScore 1500\nset life 1\ntick 20000\n");
    EXPECT_FALSE(ChallengePlaying());
    EXPECT_FALSE(ChallengeTakeFinished(&first));
    EXPECT_EQ(ReadFile(path), firstText);
    // After its game over: the cannon moved, a ball in flight, a best score.
    Play("tap escape\npress left\ntick 40\nrelease left\ntap up\ntap space\ntick 3\n");
    ChallengeOfferTicket(77, "T2");
    Play(kGame);
    ChallengeGame second;
    ASSERT_TRUE(ChallengeTakeFinished(&second));
    EXPECT_EQ(second.ticket, "T2");
    EXPECT_EQ(ReadFile(ChallengeTicketPath(path)), "T2\n");
    const std::string mid = ReadFile(path);
    ChallengeModeStop();

    // The same game from the program's start, recorded from its first period.
    TempDir fresh;
    {
        std::ofstream(fresh.path + "/HighScore.ini") << "[HighScore]\nScore=1500\n";
    }
    DriverConfig plain;
    plain.haveSeed = true;
    plain.seed = 77;
    plain.dataDir = fresh.path;
    StartDriverGame(plain);
    std::string error;
    ASSERT_TRUE(RecordStart((fresh.path + "/fresh.replay").c_str(), "tolvenar-headless", &error)) << error;
    Play(kGame);
    RecordFinish();
    EXPECT_EQ(mid, ReadFile(fresh.path + "/fresh.replay"));
    EXPECT_NE(mid.find("\nseed 77\nhighscore 1500\n0 down enter\n"), std::string::npos) << mid.substr(0, 200);

    // The board plays them in this process's game: last.
    const VerifyResult v1 = VerifyRecording(firstText, VerifyLimits{});
    ASSERT_TRUE(v1.ok) << v1.error;
    const VerifyResult v2 = VerifyRecording(mid, VerifyLimits{});
    ASSERT_TRUE(v2.ok) << v2.error;
    EXPECT_EQ(v2.seed, 77u);
    EXPECT_EQ(v2.score, second.score);
}

// A challenge session on seed 9, recording into `dir`.
DriverConfig SeedNineConfig(const TempDir& dir) {
    DriverConfig config;
    config.haveSeed = true;
    config.seed = 9;
    config.challengeRecording = dir.path + "/c.replay";
    return config;
}

TEST(Challenge, OnlyAnEnterThatStartsAGameTakesTheTicket) {
    TempDir dir;
    const DriverConfig config = SeedNineConfig(dir);
    struct Case {
        const char* before;  // the script before the Enter
        KeyEvent enter;
        bool starts;
    } cases[] = {
        {"press 77\nrelease 77\n", KeyEvent{KEY_ENTER, true}, true},  // after M
        {"", KeyEvent{KEY_ENTER, true, false, true}, false},  // Alt+Enter: full screen
        {"press 80\nrelease 80\n", KeyEvent{KEY_ENTER, true}, false},  // paused
        {"press enter\nrelease enter\n", KeyEvent{KEY_ENTER, true}, false},  // ... a ticket was there, now used
        {"", KeyEvent{KEY_SPACE, true}, false},
    };
    for (const Case& c : cases) {
        StartDriverGame(config);
        Play(c.before);
        const bool before = ChallengePlaying();
        ChallengeKey(GameViewNow().period * GAME_PERIOD_US, c.enter);
        EXPECT_EQ(ChallengePlaying() && !before, c.starts) << c.before << " key " << c.enter.key;
        EXPECT_EQ(ChallengeTicketWaiting(), !c.starts && !before) << c.before;
        // The game created again goes on from the requests its backend applied.
        EXPECT_EQ(GameViewNow().requests.music, c.before[0] == 'p' && c.before[6] == '7' ? 1u : 0u) << c.before;
        ChallengeModeStop();
    }
}

// A ticket is taken only while a game started on it can still be sent:
// past its time, the Enter starts an ordinary game and the front end is
// asked for a fresh ticket.
TEST(Challenge, ATicketPastItsTimeStartsNoChallenge) {
    TempDir dir;
    const DriverConfig config = SeedNineConfig(dir);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    struct Case {
        int64_t startBy;
        bool starts;
    } cases[] = {{0, true}, {now + 3600, true}, {now - 1, false}, {1, false}};
    for (const Case& c : cases) {
        StartDriverGame(config);
        ChallengeOfferTicket(31, "T", c.startBy);
        EXPECT_EQ(ChallengeTicketWaiting(), c.starts) << c.startBy;
        EXPECT_EQ(ChallengeWantsTicket(), false) << "dropped only when told to";
        ChallengeKey(0, KeyEvent{KEY_ENTER, true});
        EXPECT_EQ(ChallengePlaying(), c.starts) << c.startBy;
        GameStateView state;
        GameReadState(&state);
        EXPECT_TRUE(state.game->running) << "an ordinary game all the same";
        EXPECT_TRUE(ChallengeWantsTicket()) << "the ticket is gone either way";
        ChallengeModeStop();

        StartDriverGame(config);
        ChallengeOfferTicket(31, "T", c.startBy);
        EXPECT_EQ(ChallengeDropStaleTicket(), !c.starts) << c.startBy;
        EXPECT_EQ(ChallengeWantsTicket(), !c.starts) << c.startBy;
        EXPECT_FALSE(ChallengeDropStaleTicket()) << "dropped once";
        ChallengeModeStop();
    }
}

}  // namespace
