// SPDX-License-Identifier: MIT
// The band that says the game is paused: a lightened strip across the frame
// with two lines of text, in the manner of the game's own prompts. It is
// drawn on a copy of the frame, never into the game's back buffer.
#pragma once

struct Canvas;

extern const char* const TEXT_PAUSED;      // "paused"
extern const char* const TEXT_PAUSE_HINT;  // "press P to carry on with the game"

// Rows of the band; the cannon and the texts at the top stay clear of it.
constexpr int PAUSE_BAND_Y = 124;
constexpr int PAUSE_BAND_HEIGHT = 88;

void DrawPauseBand(Canvas* canvas);
