// SPDX-License-Identifier: MIT
// The one key table. The game knows keys by Windows virtual-key codes (the
// Windows program passes its own through); every other front end translates
// its keys through this table, and recordings and scripts name the game's
// keys by its names. A key missing here does not reach the game from SDL or
// the browser.
#pragma once

// The codes the game acts on.
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_PAUSE = 19;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_F = 70;
constexpr int KEY_M = 77;
constexpr int KEY_N = 78;
constexpr int KEY_P = 80;
constexpr int KEY_KEYPAD_PLUS = 107;
constexpr int KEY_KEYPAD_MINUS = 109;
constexpr int KEY_F1 = 112;
constexpr int KEY_F11 = 122;
constexpr int KEY_EQUALS = 187;  // VK_OEM_PLUS, the key with = and +
constexpr int KEY_MINUS = 189;   // VK_OEM_MINUS

// X(code, name, sdl, web): one row per way a key arrives. `name` is the
// key's word in recordings and scripts (nullptr: written as its code), `sdl`
// the SDL keycode's name without SDLK_ (UNKNOWN: none), `web` the DOM's
// KeyboardEvent.key (nullptr: none; letters are looked up in lower case).
// The first row of a code gives its name.
#define GAME_KEYS(X)                                          \
    X(KEY_ENTER, "enter", RETURN, "Enter")                    \
    X(KEY_ENTER, nullptr, KP_ENTER, nullptr)                  \
    X(KEY_SPACE, "space", SPACE, " ")                         \
    X(KEY_SPACE, nullptr, UNKNOWN, "Spacebar")                \
    X(KEY_LEFT, "left", LEFT, "ArrowLeft")                    \
    X(KEY_LEFT, nullptr, UNKNOWN, "Left")                     \
    X(KEY_RIGHT, "right", RIGHT, "ArrowRight")                \
    X(KEY_RIGHT, nullptr, UNKNOWN, "Right")                   \
    X(KEY_UP, "up", UP, "ArrowUp")                            \
    X(KEY_UP, nullptr, UNKNOWN, "Up")                         \
    X(KEY_DOWN, "down", DOWN, "ArrowDown")                    \
    X(KEY_DOWN, nullptr, UNKNOWN, "Down")                     \
    X(KEY_ESCAPE, "escape", ESCAPE, "Escape")                 \
    X(KEY_ESCAPE, nullptr, UNKNOWN, "Esc")                    \
    X(KEY_P, nullptr, p, "p")                                 \
    X(KEY_PAUSE, nullptr, PAUSE, "Pause")                     \
    X(KEY_F1, nullptr, F1, "F1")                              \
    X(KEY_F11, nullptr, F11, "F11")                           \
    X(KEY_M, nullptr, m, "m")                                 \
    X(KEY_N, nullptr, n, "n")                                 \
    X(KEY_MINUS, nullptr, MINUS, "-")                         \
    X(KEY_KEYPAD_MINUS, nullptr, KP_MINUS, nullptr)           \
    X(KEY_EQUALS, nullptr, EQUALS, "=")                       \
    X(KEY_EQUALS, nullptr, PLUS, "+")                         \
    X(KEY_KEYPAD_PLUS, nullptr, KP_PLUS, nullptr)             \
    X(KEY_F, nullptr, f, nullptr)                             \
    X(KEY_TAB, nullptr, TAB, nullptr)

