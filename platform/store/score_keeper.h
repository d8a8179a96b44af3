// SPDX-License-Identifier: MIT
// Keeps a high score the player has reached on disk within about a second,
// not only at game over and when the window closes, so that it survives the
// program being killed or losing its display. A backend's loop calls it after
// each step of the game clock; the saving itself runs on a thread of its own,
// so a slow disk or another program holding the store's lock never delays a
// tick. The headless driver does not use it: its saves are events a script
// sees, and must stay exactly those of the game.
#pragma once

#include <cstdint>

// How long after one save the next may start.
constexpr int64_t SCORE_KEEP_INTERVAL_US = 1000000;

// Starts the saving thread. `stored` is the score already on disk; `save`
// writes a value (never lowering the stored one) and runs on that thread.
void ScoreKeeperStart(int stored, void (*save)(int value));

// After each step: a high score above the last one saved is handed to the
// thread at once, or SCORE_KEEP_INTERVAL_US after the last save at the latest.
void ScoreKeeperAfterStep(int highScore, int64_t nowUs);

// The backend saved `value` itself (game over, closing): no need to again.
void ScoreKeeperSaved(int value);

// Lets a save in progress finish, drops one still waiting (the closing save
// that follows covers it) and ends the thread. A save still going after
// `waitMs` (a hung disk) is left to itself, and false returned: no way out of
// the program waits on it for good. Safe to call more than once; exit() calls
// it too, so that a program leaving that way never blocks on the thread.
constexpr int64_t SCORE_KEEP_STOP_WAIT_MS = 3000;
bool ScoreKeeperStop(int64_t waitMs = SCORE_KEEP_STOP_WAIT_MS);
