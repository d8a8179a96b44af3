// SPDX-License-Identifier: MIT
// The one responder: every key press and release of every front end comes
// through here, and goes, in this order, to the front end's comforts, the
// open notice, pause, or the game's controls (platform.h says the rules).
#pragma once

#include <cstdint>

#include "platform.h"

void ResetInput(bool noticeClosesOnPress);
const PlayerRequests& Requests();
// F1's band shows (the game is paused under it).
bool HelpShown();

// From face.cpp: whether the game is there to take a call, and the end of
// each call (the view brought up to date; whether a picture is to be shown).
bool GameCreated();
bool CallDone();

// While a recording is watched its own inputs drive the game: the player's
// keys reach only the comforts.
void SetWatching(bool on);
// A key straight to the controls, as a recording holds it.
void ApplyControlKey(int key, bool down);
