// SPDX-License-Identifier: MIT
// Every text the game shows, one table per language (UTF-8). The game draws
// the prompts into its frame; the front ends get the notice's, the pause
// band's and the help band's through the view (platform.h). The language
// changes pixels only: no text reaches the state, the digest or a recording.
#pragma once

#include "platform.h"

// The texts of the language the game was created with (or set since).
const GameTexts& CurrentTexts();
void SetCurrentLanguage(GameLanguage language);
GameLanguage CurrentLanguage();
