// SPDX-License-Identifier: MIT
// The desktop loop's display-free part: SDL's keys as the game's, the keys of
// a recording's viewer and its clock, and the command line.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <sstream>
#include <string>
#include <vector>

#include "loop_logic.h"
#include "options.h"
#include "platform.h"

namespace {

// The one key table as SDL's keys: the game's and the comforts', nothing else.
TEST(DesktopKeys, SdlKeysThroughTheKeyTable) {
    // An expected value of 0 means the key is not in the table, so the game never sees it. Both
    // Enter keys give KEY_ENTER, and SDLK_PLUS shares KEY_EQUALS, while the keypad plus and minus
    // keep codes of their own.
    const struct {
        SDL_Keycode key;
        int expected;
    } cases[] = {
        {SDLK_RETURN, KEY_ENTER}, {SDLK_KP_ENTER, KEY_ENTER}, {SDLK_SPACE, KEY_SPACE},   {SDLK_LEFT, KEY_LEFT},
        {SDLK_UP, KEY_UP},        {SDLK_RIGHT, KEY_RIGHT},    {SDLK_DOWN, KEY_DOWN},     {SDLK_ESCAPE, KEY_ESCAPE},
        {SDLK_p, KEY_P},          {SDLK_PAUSE, KEY_PAUSE},    {SDLK_F11, KEY_F11},       {SDLK_m, KEY_M},
        {SDLK_n, KEY_N},          {SDLK_MINUS, KEY_MINUS},    {SDLK_KP_MINUS, KEY_KEYPAD_MINUS},
        {SDLK_EQUALS, KEY_EQUALS}, {SDLK_PLUS, KEY_EQUALS},   {SDLK_KP_PLUS, KEY_KEYPAD_PLUS},
        {SDLK_f, KEY_F},          {SDLK_TAB, KEY_TAB},        {SDLK_a, 0},               {SDLK_KP_4, 0},
        {SDLK_LSHIFT, 0},         {SDLK_LALT, 0},             {SDLK_UNKNOWN, 0},
    };
    // SDL_GetKeyName labels the failing case with a readable key name instead of a raw keycode.
    for (const auto& c : cases) EXPECT_EQ(TranslateKey(c.key), c.expected) << SDL_GetKeyName(c.key);
}

// Watching a recording, these go to its viewer before the game.
TEST(DesktopKeys, TheViewersKeys) {
    // F and Tab both change the playback speed.
    EXPECT_EQ(ViewerKeyFor(KEY_F), ViewerKey::Speed);
    EXPECT_EQ(ViewerKeyFor(KEY_TAB), ViewerKey::Speed);
    for (int code : {KEY_SPACE, KEY_P, KEY_PAUSE}) EXPECT_EQ(ViewerKeyFor(code), ViewerKey::Pause) << code;
    // Anything else, including 0 for an unmapped key, is Other and passes on to the game.
    for (int code : {KEY_RIGHT, KEY_ENTER, KEY_F11, KEY_M, 0}) EXPECT_EQ(ViewerKeyFor(code), ViewerKey::Other) << code;
}

// A scale of -1 means no scale was given and 0 means "auto". The error is a fragment that must
// appear somewhere in the message, not the whole text.
TEST(DesktopOptions, TheCommandLine) {
    const struct {
        std::vector<const char*> args;
        const char* error;  // a part of the message, or nullptr when it parses
        int scale;
        bool fullScreen, noMusic, noSound, help;
    } cases[] = {
        {{}, nullptr, -1, false, false, false, false},
        {{"--scale", "2"}, nullptr, 2, false, false, false, false},
        {{"--scale=8", "--fullscreen"}, nullptr, 8, true, false, false, false},
        {{"--scale", "auto", "--no-music", "--no-sound"}, nullptr, 0, false, true, true, false},
        {{"-h"}, nullptr, -1, false, false, false, true},
        {{"--scale", "0"}, "from 1 to 8", -1, false, false, false, false},
        {{"--scale", "9"}, "from 1 to 8", -1, false, false, false, false},
        {{"--scale", "2x"}, "not '2x'", -1, false, false, false, false},
        {{"--scale", "--fullscreen"}, "not '--fullscreen'", -1, false, false, false, false},
        {{"--scale"}, "needs a value", -1, false, false, false, false},
        {{"--fullscreen=yes"}, "takes no value", -1, false, false, false, false},
        {{"--full"}, "unknown argument '--full'", -1, false, false, false, false},
        {{"-x"}, "unknown argument '-x'", -1, false, false, false, false},
        {{"--record", "a.replay", "--replay", "b.replay"}, "one recording at a time", -1, false, false, false, false},
        {{"--replay", "a.replay", "--replay", "b.replay"}, "one recording at a time", -1, false, false, false, false},
        {{"--record"}, "needs a value", -1, false, false, false, false},
        {{"--record="}, "needs a file name", -1, false, false, false, false},
        {{"--debug-lives", "0"}, "from 1 to 9999, not '0'", -1, false, false, false, false},
        {{"--debug-lives", "10000"}, "from 1 to 9999", -1, false, false, false, false},
        {{"--debug-lives", "2", "--record", "a.replay"}, "cannot go with", -1, false, false, false, false},
        {{"--replay", "a.replay", "--debug-lives", "2"}, "cannot go with", -1, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The program name is put first because ParseOptions reads argc and argv as main receives
        // them, so argc counts that name too.
        std::vector<const char*> argv{"tolvenar"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string joined;
        // The arguments joined with spaces serve only to label failures.
        for (const char* a : c.args) joined += std::string(a) + " ";
        Options o;
        std::string error;
        const bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error);
        if (c.error != nullptr) {
            EXPECT_FALSE(ok) << joined;
            EXPECT_NE(error.find(c.error), std::string::npos) << joined << ": " << error;
            // When parsing must fail, only the message is checked, never the Options fields.
            continue;
        }
        ASSERT_TRUE(ok) << joined << ": " << error;
        EXPECT_EQ(o.scale, c.scale) << joined;
        EXPECT_EQ(o.fullScreen, c.fullScreen) << joined;
        EXPECT_EQ(o.noMusic, c.noMusic) << joined;
        EXPECT_EQ(o.noSound, c.noSound) << joined;
        EXPECT_EQ(o.help, c.help) << joined;
    }
}

TEST(DesktopOptions, ARecordingAndTheOtherOptionsGoTogether) {
    const char* argv[] = {"tolvenar", "--scale", "3", "--record", "game.replay", "--no-music"};
    Options o;
    std::string error;
    // 6 is the length of argv, counting the program name.
    ASSERT_TRUE(ParseOptions(6, argv, &o, &error)) << error;
    EXPECT_EQ(o.recordPath, "game.replay");
    // Giving only --record leaves replayPath empty.
    EXPECT_EQ(o.replayPath, "");
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.noMusic);
}

TEST(DesktopOptions, TheHelpFitsATerminal) {
    // Each line of UsageText must fit in 80 columns.
    std::istringstream help(UsageText());
    std::string line;
    while (std::getline(help, line)) EXPECT_LE(line.size(), 80u) << line;
}

// Watching a recording: the position follows real time at the chosen speed,
// and a pause or a change of speed neither loses nor replays any of it.
TEST(DesktopPlayback, ThePositionFollowsTheViewer) {
    // The clock counts game periods from its first reading.
    PlaybackClock c;
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000), 0);  // the first look starts it
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000 + 10 * GAME_PERIOD_US), 10);
    c.speed = PLAYBACK_FAST;
    // At PLAYBACK_FAST, two real periods after position 10 reach 18, so the expectation implies
    // four game periods per real period.
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000 + 12 * GAME_PERIOD_US), 18);
    c.paused = true;
    // While paused, four seconds of real time pass and the position does not move.
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000), 18);
    c.paused = false;
    c.speed = 1;
    // After the pause, counting resumes from 9000000, so half a period later the position is still
    // 18: the paused time is neither lost nor replayed.
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000 + GAME_PERIOD_US / 2), 18);
    EXPECT_EQ(PlaybackWaitMs(c, 9000000 + GAME_PERIOD_US / 2), 8u);  // the rest of the period, rounded up
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000 + GAME_PERIOD_US), 19);
    EXPECT_EQ(PlaybackPeriodAt(c, 8000000), 19);  // a clock that goes back moves nothing
}

}  // namespace
