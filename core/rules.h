// SPDX-License-Identifier: MIT
// The game's numbers: the field, the cannon, the vehicles, the timers and
// the explosions. The field lists (state_fields.h) take their ranges from here.
#pragma once

#include <cstdint>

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
