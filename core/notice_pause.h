// SPDX-License-Identifier: MIT
// The two states that hold the game. The game-over notice holds the frame
// that opened it, and the rest of that step, until the player closes it; the
// clock runs on meanwhile (the held keys still move the cannon). A pause holds
// the clock itself: no timer fires, and time spent paused does not count.
// The notice cannot be paused: it already holds the game, and the keys that
// close it must always reach it.
#pragma once

#include <cstdint>

bool NoticeOpen();
// Program start: no notice.
void ResetNotice();
// The game is over: the frame waits for the player (observers are told).
void OpenNotice();
// The notice closed: the held frame finishes, then the rest of its step.
// Nothing while none is open.
void DismissNotice();

// False when refused (the notice is open); true also when already paused.
bool PauseGame(int64_t nowUs);
void ResumeGame(int64_t nowUs);
bool GamePaused();
