// SPDX-License-Identifier: MIT
// The game's state: one GameState and three fixed pools, in static storage for
// the whole run, plus the constants and the operations that work on them.
#pragma once

#include <cstdint>

#include "resources.h"
#include "state_fields.h"

struct Canvas;
struct Sprite;

// ---- world -----------------------------------------------------------------

constexpr int SCREEN_WIDTH = 953;
constexpr int SCREEN_HEIGHT = 390;
constexpr int GROUND_Y = 300;
constexpr int CANNON_MIN_X = 0;
constexpr int CANNON_MAX_X = 920;
constexpr int CANNON_START_X = 420;
constexpr int CANNON_Y = 269;
constexpr int CANNON_STEP = 3;
constexpr double ANGLE_START = 30.0;
constexpr double ANGLE_MIN = 0.0;
constexpr double ANGLE_MAX = 90.0;
constexpr int ENEMY_LEFT_X = 0;
constexpr int ENEMY_RIGHT_X = 920;
constexpr int ENEMY_BASE_Y = 269;
constexpr int ENEMY_EXIT_RIGHT = 930;
constexpr int START_LIFE = 20;
constexpr int START_SPAWN_INTERVAL = 5000;
constexpr int SPAWN_STEP = 300;         // per stage
constexpr int SPAWN_FLOOR = 200;        // the stage-17 period; later stages keep it
// A test build may give the ball another speed, so that the golden replays
// can be seen to fail when a rule changes.
#ifdef TOLVENAR_TEST_SHELL_POWER
constexpr int SHELL_POWER = TOLVENAR_TEST_SHELL_POWER;
#else
constexpr int SHELL_POWER = 100;
#endif
constexpr double PI = 3.141592653589793;

constexpr int POOL_SIZE = 200;

// ---- timers ----------------------------------------------------------------

constexpr int TIMER_TICK = 0;
constexpr int TIMER_MOVE_LEFT = 1;
constexpr int TIMER_MOVE_RIGHT = 2;
constexpr int TIMER_ANGLE_UP = 3;
constexpr int TIMER_ANGLE_DOWN = 4;
constexpr int TIMER_SPAWN = 5;
constexpr int TIMER_COUNT = 6;
constexpr uint32_t FAST_TIMER_PERIOD = 1;

// ---- keys (virtual-key codes) ------------------------------------------------

// Windows' own headers define these as macros with the same values.
#ifndef VK_RETURN
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
#endif

// ---- pictures and sounds -----------------------------------------------------
// Slots SPR_<name>, SPRITE_COUNT, FIRST_BITMAP_ID and WAVE_FIRE / WAVE_LAND come
// from the one list in resources/resource_list.h. Ranges are indexed from their
// first slot: SPR_BALL_0 + frame, SPR_VEHICLE_LEFT_0 + type, and so on.

// ---- effects -----------------------------------------------------------------

constexpr int EFFECT_DESTROYED = 0;
constexpr int EFFECT_IMPACT = 1;
constexpr int EFFECT_TICKS_PER_SPRITE = 5;
constexpr int EFFECT_DESTROYED_TICKS = 15;
constexpr int EFFECT_IMPACT_TICKS = 10;

// ---- records -----------------------------------------------------------------

// The fields themselves are listed in state_fields.h.
struct GameState {
    GAME_STATE_FIELDS(STATE_FIELD_MEMBER)
};

struct Enemy {
    ENEMY_FIELDS(STATE_FIELD_MEMBER)
};

struct Shell {
    SHELL_FIELDS(STATE_FIELD_MEMBER)
};

struct Effect {
    EFFECT_FIELDS(STATE_FIELD_MEMBER)
};

extern GameState game;
extern Enemy enemies[POOL_SIZE];
extern Shell shells[POOL_SIZE];
extern Effect effects[POOL_SIZE];
// The game-over notice is open; the frame that opened it waits for the player.
extern bool gameNoticeOpen;
extern const Sprite* sprites[SPRITE_COUNT];

// The sprite of a slot, or nullptr for a slot outside the table or not loaded.
const Sprite* SpriteAt(int slot);

// ---- texts (UTF-8) -------------------------------------------------------------

extern const char* const TEXT_START_PROMPT;
extern const char* const TEXT_RESTART_PROMPT;
extern const char* const TEXT_DEFEAT;
extern const char* const TEXT_NOTICE_CAPTION;

// ---- operations ------------------------------------------------------------------

// Program lifetime: window creation, one timer expiry, window destruction.
void GameCreate();
void GameTimer(int timerId);
void GameDestroy();

// Puts every value back to program start (for the start of a run and for tests).
void ResetGame();

void StartGame();
void OnKeyDown(int virtualKey);
void OnKeyUp(int virtualKey);
void OnHoldTimer(int timerId);
void FireShell();

void FrameTick();
// The shell pass and the repaint that end every frame.
void FinishFrame(Canvas* canvas);
void EffectPass(Canvas* canvas);
void AddEffect(int x, int y, int kind);
void EnemyPass(Canvas* canvas);
// Stops the game, saves, writes the restart prompt and opens the notice; the
// frame then waits until the player dismisses it.
void GameOver(Canvas* canvas);
// The player dismissed the notice: the vehicles left go, and the waiting frame
// finishes (its balls move and land, and it is shown).
void GameNoticeClosed();
void ShellPass(Canvas* canvas);
void SpawnEnemy();
void UpdateStage();
// The spawn period of a stage index a (stage a + 1), never below the floor.
int32_t SpawnPeriodForBand(int32_t band);

// The game's own random generator: a 15-bit linear congruential generator.
void SeedRandom(uint32_t seed);
int32_t NextRandom();
uint32_t RandomState();
