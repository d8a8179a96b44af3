// SPDX-License-Identifier: MIT
// Every text the game shows, in one place (UTF-8). The front ends get the
// notice's and the pause band's through the view (platform.h).
#pragma once

extern const char* const TEXT_START_PROMPT;    // "press Enter to start the game"
extern const char* const TEXT_RESTART_PROMPT;  // "press Enter to restart the game"
extern const char* const TEXT_DEFEAT;          // "you have been defeated"
extern const char* const TEXT_NOTICE_CAPTION;  // "notice"
extern const char* const TEXT_PAUSED;          // "paused"
extern const char* const TEXT_PAUSE_HINT;      // "press P to carry on with the game"

// All of them, for what prepares glyphs ahead (the browser's atlas).
extern const char* const GAME_TEXTS[6];
