// SPDX-License-Identifier: MIT
// The game set up at creation, and what each timer's expiry does.
#include "draw.h"
#include "game.h"
#include "texts.h"
#include "timers.h"

void SetUpGame(uint32_t seed, int32_t storedBest) {
    // Every game starts from a black frame that holds no picture, in a new
    // process or after others in the same one.
    ClearBackBuffer();
    ResetGame();
    game.highScore = storedBest;
    SeedRandom(seed);
    for (int id = TIMER_TICK; id <= TIMER_ANGLE_DOWN; id++) ArmTimer(id, FAST_TIMER_PERIOD);
    for (int i = 0; i < SPRITE_COUNT; i++) sprites[i] = LoadSprite(FIRST_BITMAP_ID + i);
    PrepareGameTexts();
}

// The prompts, rasterised with the font when the first frame draws a text
// (before then only noted): after that no tick does font work.
void PrepareGameTexts() {
    PrepareText(CurrentTexts().startPrompt);
    PrepareText(CurrentTexts().restartPrompt);
}

void GameTimer(int timerId) {
    switch (timerId) {
    case TIMER_TICK:
        FrameTick();
        break;
    case TIMER_MOVE_LEFT:
    case TIMER_MOVE_RIGHT:
    case TIMER_ANGLE_UP:
    case TIMER_ANGLE_DOWN:
        OnHoldTimer(timerId);
        break;
    case TIMER_SPAWN:
        SpawnEnemy();
        break;
    default:
        break;
    }
}
