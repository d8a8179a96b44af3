// The fields of the game's records, listed once. game.h declares GameState,
// Enemy, Shell and Effect from these lists, and the headless driver's state
// and `set` tables and the state digest are made from them, so a field added
// here is declared, shown, settable and hashed everywhere at once.
//
// Each list calls X(type, name) per field, in declaration order; the types
// are int32_t, double and bool only.
#pragma once

#define GAME_STATE_FIELDS(X) \
    X(int32_t, cannonX)      \
    X(int32_t, cannonY)      \
    X(double, angle)         \
    X(bool, facingLeft)      \
    X(bool, facingRight)     \
    X(bool, holdLeft)        \
    X(bool, holdRight)       \
    X(bool, holdUp)          \
    X(bool, holdDown)        \
    X(bool, running)         \
    X(bool, gameOverShown)   \
    X(int32_t, score)        \
    X(int32_t, highScore)    \
    X(int32_t, life)         \
    X(int32_t, stage)        \
    X(int32_t, spawnInterval) \
    X(double, barrelTipX)    \
    X(double, barrelTipY)

#define ENEMY_FIELDS(X) \
    X(int32_t, x)       \
    X(int32_t, y)       \
    X(int32_t, type)    \
    X(int32_t, speed)   \
    X(bool, fromLeft)   \
    X(bool, active)

#define SHELL_FIELDS(X) \
    X(int32_t, x0)      \
    X(int32_t, y0)      \
    X(int32_t, x)       \
    X(int32_t, y)       \
    X(int32_t, power)   \
    X(int32_t, angle)   \
    X(int32_t, frame)   \
    X(double, t)        \
    X(bool, toRight)    \
    X(bool, active)

#define EFFECT_FIELDS(X) \
    X(int32_t, x)        \
    X(int32_t, y)        \
    X(int32_t, frame)    \
    X(int32_t, kind)     \
    X(bool, active)

// The member declaration of one field.
#define STATE_FIELD_MEMBER(type, name) type name;
