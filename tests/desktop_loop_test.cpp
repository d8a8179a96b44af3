// SPDX-License-Identifier: MIT
// The desktop loop's display-free part: which keys reach the game, which the
// program keeps for itself, where a press goes, and the command line.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "loop_logic.h"
#include "options.h"
#include "timers.h"

namespace {

TEST(DesktopKeys, OnlyTheGamesKeysAreTranslated) {
    const struct {
        SDL_Keycode key;
        int expected;
    } cases[] = {
        {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_SPACE, VK_SPACE}, {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},     {SDLK_DOWN, VK_DOWN},   {SDLK_ESCAPE, 0},
        {SDLK_a, 0},              {SDLK_KP_4, 0},             {SDLK_LSHIFT, 0},       {SDLK_TAB, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateKey(c.key), c.expected) << SDL_GetKeyName(c.key);
}

TEST(DesktopKeys, TheProgramsOwnKeys) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        DesktopKey expected;
    } cases[] = {
        {SDLK_p, KMOD_NONE, DesktopKey::Pause},           {SDLK_PAUSE, KMOD_NONE, DesktopKey::Pause},
        {SDLK_F11, KMOD_NONE, DesktopKey::FullScreen},    {SDLK_RETURN, KMOD_LALT, DesktopKey::FullScreen},
        {SDLK_KP_ENTER, KMOD_RALT, DesktopKey::FullScreen}, {SDLK_RETURN, KMOD_NONE, DesktopKey::None},
        {SDLK_RETURN, KMOD_LSHIFT, DesktopKey::None},     {SDLK_m, KMOD_NONE, DesktopKey::Music},
        {SDLK_n, KMOD_NONE, DesktopKey::Effects},         {SDLK_MINUS, KMOD_NONE, DesktopKey::VolumeDown},
        {SDLK_KP_MINUS, KMOD_NONE, DesktopKey::VolumeDown}, {SDLK_EQUALS, KMOD_LSHIFT, DesktopKey::VolumeUp},
        {SDLK_PLUS, KMOD_NONE, DesktopKey::VolumeUp},     {SDLK_KP_PLUS, KMOD_NONE, DesktopKey::VolumeUp},
        {SDLK_SPACE, KMOD_NONE, DesktopKey::None},        {SDLK_LEFT, KMOD_LALT, DesktopKey::None},
        {SDLK_ESCAPE, KMOD_NONE, DesktopKey::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopKeyFor(c.key, c.mod), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    }
    EXPECT_TRUE(DesktopKeyRepeats(DesktopKey::VolumeUp));
    EXPECT_FALSE(DesktopKeyRepeats(DesktopKey::Pause));  // held, P must not flicker
}

// The notice never loses its keys to a pause, and a paused game gets none.
TEST(DesktopKeys, WhereAPressGoes) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        bool notice, paused, watching;
        PressGoesTo expected;
    } cases[] = {
        {SDLK_RIGHT, KMOD_NONE, false, false, false, PressGoesTo::Game},
        {SDLK_a, KMOD_NONE, false, false, false, PressGoesTo::Game},  // the game ignores it
        {SDLK_RIGHT, KMOD_NONE, false, true, false, PressGoesTo::Nowhere},
        {SDLK_RETURN, KMOD_NONE, false, true, false, PressGoesTo::Nowhere},
        {SDLK_SPACE, KMOD_NONE, false, true, false, PressGoesTo::Nowhere},
        {SDLK_RETURN, KMOD_NONE, true, false, false, PressGoesTo::Notice},
        {SDLK_ESCAPE, KMOD_NONE, true, false, false, PressGoesTo::Notice},
        {SDLK_RETURN, KMOD_LALT, true, false, false, PressGoesTo::Desktop},  // full screen, the notice stays
        {SDLK_p, KMOD_NONE, true, false, false, PressGoesTo::Desktop},       // refused by the clock
        {SDLK_p, KMOD_NONE, false, true, false, PressGoesTo::Desktop},
        {SDLK_m, KMOD_NONE, false, true, false, PressGoesTo::Desktop},
        {SDLK_F11, KMOD_NONE, false, true, false, PressGoesTo::Desktop},
        {SDLK_MINUS, KMOD_NONE, true, false, false, PressGoesTo::Desktop},
        // Watching a recording: its viewer's keys, and the desktop's but pause.
        {SDLK_p, KMOD_NONE, false, false, true, PressGoesTo::Playback},
        {SDLK_SPACE, KMOD_NONE, true, false, true, PressGoesTo::Playback},
        {SDLK_f, KMOD_NONE, false, false, true, PressGoesTo::Playback},
        {SDLK_RIGHT, KMOD_NONE, false, false, true, PressGoesTo::Playback},
        {SDLK_F11, KMOD_NONE, false, false, true, PressGoesTo::Desktop},
        {SDLK_m, KMOD_NONE, true, false, true, PressGoesTo::Desktop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoutePress(c.key, c.mod, c.notice, c.paused, c.watching), c.expected)
            << SDL_GetKeyName(c.key) << " mod " << c.mod << (c.notice ? " notice" : "") << (c.paused ? " paused" : "")
            << (c.watching ? " watching" : "");
    }
}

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
        std::vector<const char*> argv{"tolvenar"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string joined;
        for (const char* a : c.args) joined += std::string(a) + " ";
        Options o;
        std::string error;
        const bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error);
        if (c.error != nullptr) {
            EXPECT_FALSE(ok) << joined;
            EXPECT_NE(error.find(c.error), std::string::npos) << joined << ": " << error;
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
    ASSERT_TRUE(ParseOptions(6, argv, &o, &error)) << error;
    EXPECT_EQ(o.recordPath, "game.replay");
    EXPECT_EQ(o.replayPath, "");
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.noMusic);
}

TEST(DesktopOptions, TheHelpFitsATerminal) {
    std::istringstream help(UsageText());
    std::string line;
    while (std::getline(help, line)) EXPECT_LE(line.size(), 80u) << line;
}

// Watching a recording: the position follows real time at the chosen speed,
// and a pause or a change of speed neither loses nor replays any of it.
TEST(DesktopPlayback, ThePositionFollowsTheViewer) {
    PlaybackClock c;
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000), 0);  // the first look starts it
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000 + 10 * BASE_PERIOD_US), 10);
    c.speed = PLAYBACK_FAST;
    EXPECT_EQ(PlaybackPeriodAt(c, 5000000 + 12 * BASE_PERIOD_US), 18);
    c.paused = true;
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000), 18);
    c.paused = false;
    c.speed = 1;
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000 + BASE_PERIOD_US / 2), 18);
    EXPECT_EQ(PlaybackWaitMs(c, 9000000 + BASE_PERIOD_US / 2), 8u);  // the rest of the period, rounded up
    EXPECT_EQ(PlaybackPeriodAt(c, 9000000 + BASE_PERIOD_US), 19);
    EXPECT_EQ(PlaybackPeriodAt(c, 8000000), 19);  // a clock that goes back moves nothing
}

}  // namespace
