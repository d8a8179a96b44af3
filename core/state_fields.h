// SPDX-License-Identifier: MIT
// The fields of the game's records, listed once. The records GameState,
// Enemy, Shell and Effect are declared from these lists below, and the
// headless driver's state and `set` tables and the state digest are made
// from them, so a field added here is declared, shown, settable and hashed
// everywhere at once.
//
// Each list calls X(type, name, min, max) per field, in declaration order;
// the types are int32_t, double and bool only. min and max are the values
// the game itself can give the field, with room around the field for
// positions: the headless driver refuses anything else (a NaN, 1e308, a
// coordinate near 2^31), which would only test the game on values it never
// meets and could overflow its arithmetic. The bounds are read where the
// list is used; they name the constants of rules.h.
#pragma once

#include <cstdint>

#include "rules.h"

// Positions: the canvas and a good margin around it.
constexpr double FIELD_COORD_LIMIT = 5000;

// Doubles the game only ever holds whole: the cannon turns by whole degrees,
// and its sine and cosine come from a table of them.
constexpr const char* WHOLE_DOUBLE_FIELDS[] = {"angle"};

#define GAME_STATE_FIELDS(X)                                                 \
    X(int32_t, cannonX, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                 \
    X(int32_t, cannonY, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                 \
    X(double, angle, ANGLE_MIN, ANGLE_MAX)                                     \
    X(bool, facingLeft, 0, 1)                                                  \
    X(bool, facingRight, 0, 1)                                                 \
    X(bool, holdLeft, 0, 1)                                                    \
    X(bool, holdRight, 0, 1)                                                   \
    X(bool, holdUp, 0, 1)                                                      \
    X(bool, holdDown, 0, 1)                                                    \
    X(bool, running, 0, 1)                                                     \
    X(bool, gameOverShown, 0, 1)                                               \
    X(int32_t, score, 0, INT32_MAX)                                            \
    X(int32_t, highScore, INT32_MIN, INT32_MAX) /* a score file may hold any */ \
    X(int32_t, life, 0, START_LIFE)                                            \
    X(int32_t, stage, 1, 100)                                                  \
    X(int32_t, spawnInterval, SPAWN_FLOOR, START_SPAWN_INTERVAL)               \
    X(double, barrelTipX, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)               \
    X(double, barrelTipY, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)

#define ENEMY_FIELDS(X)                                    \
    X(int32_t, x, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)     \
    X(int32_t, y, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)     \
    X(int32_t, type, 0, 9)                                   \
    X(int32_t, speed, 0, 2) /* 0 parks a vehicle */          \
    X(bool, fromLeft, 0, 1)                                  \
    X(bool, active, 0, 1)

#define SHELL_FIELDS(X)                                                      \
    X(int32_t, x0, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                      \
    X(int32_t, y0, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                      \
    X(int32_t, x, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                       \
    X(int32_t, y, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)                       \
    X(int32_t, power, 0, SHELL_POWER)                                          \
    X(int32_t, angle, ANGLE_MIN, ANGLE_MAX)                                    \
    X(int32_t, frame, 0, 3)                                                    \
    X(double, t, 0, 20) /* a ball shot straight up lands before t = 10.3 */    \
    X(bool, toRight, 0, 1)                                                     \
    X(bool, active, 0, 1)

#define EFFECT_FIELDS(X)                                    \
    X(int32_t, x, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)      \
    X(int32_t, y, -FIELD_COORD_LIMIT, FIELD_COORD_LIMIT)      \
    X(int32_t, frame, 0, EFFECT_DESTROYED_TICKS - 1)          \
    X(int32_t, kind, EFFECT_DESTROYED, EFFECT_IMPACT)         \
    X(bool, active, 0, 1)

// The member declaration of one field.
#define STATE_FIELD_MEMBER(type, name, min, max) type name;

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
