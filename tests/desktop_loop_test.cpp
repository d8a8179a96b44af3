// The desktop loop's display-free part: which keys reach the game.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "game.h"
#include "timers.h"
#include "loop_logic.h"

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
