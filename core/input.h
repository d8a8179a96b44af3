// SPDX-License-Identifier: MIT
// The one responder: every key press and release of every front end comes
// through here, and goes, in this order, to the front end's comforts, the
// open notice, pause, or the game's controls (platform.h says the rules).
#pragma once

#include <cstdint>

#include "platform.h"

void ResetInput(bool noticeClosesOnPress);
void RespondToKey(int64_t nowUs, const KeyEvent& event);
void RespondToFocus(int64_t nowUs, bool focused);
// The player closed the notice (its button, or a key): observers are told.
void DismissByPlayer();
const PlayerRequests& Requests();

// While a recording is watched its own inputs drive the game: the player's
// keys reach only the comforts.
void SetWatching(bool on);
// A key straight to the controls, as a recording holds it.
void ApplyControlKey(int key, bool down);
