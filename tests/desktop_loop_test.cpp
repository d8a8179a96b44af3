// The desktop loop's display-free part: which keys reach the game.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "game.h"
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

}  // namespace
