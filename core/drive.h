// SPDX-License-Identifier: MIT
// What the run layer (platform/run) uses beyond platform.h: playing a
// recording back (its inputs go straight to the controls and the notice, its
// steps period by period), the driver's virtual clock and `set`, more
// observers, and telling cheaply whether the state changed. Not for backends.
#pragma once

#include <cstdint>

#include "clock.h"
#include "platform.h"
#include "state_fields.h"

// ---- observers beyond the one given at creation (a recording); false when full
bool AddObserver(const GameObserver* observer);
void RemoveObserver(const GameObserver* observer);

// ---- playing a recording back ----
// While on, the player's keys reach only the comforts (input.h).
void SetWatching(bool on);
void ApplyControlKey(int key, bool down);
bool NoticeOpen();
// This press would reach the controls and start a game (a challenge begins there).
bool KeyStartsGame(const KeyEvent& e);
// A game created again in place of one (a challenge) goes on counting the
// player's requests where that one was, as its backend has applied them.
void CarryRequests(const PlayerRequests& counted);
void DismissNotice();  // closes it without telling observers

// ---- the state, for the driver's `set`, `enemy`... and `seed` ----
GameState& WritableGame();
Enemy* WritableEnemies();
Shell* WritableShells();
Effect* WritableEffects();
void SeedRandom(uint32_t seed);

// ---- whether anything but the timers changed ----
// A copy of everything in the state but the timer table: the records, the
// notice and the random generator. Compared byte for byte, padding included,
// so "the same" is never wrong (a padding byte alone can only make it say
// "changed").
struct RecordsCopy {
    GameState game;
    Enemy enemies[POOL_SIZE];
    Shell shells[POOL_SIZE];
    Effect effects[POOL_SIZE];
    bool notice;
    uint32_t random;
};
void CopyRecords(RecordsCopy* copy);
bool SameRecords(const RecordsCopy& copy);
