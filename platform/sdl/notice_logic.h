// SPDX-License-Identifier: MIT
// The notice box's OK button, apart from any display: the keys that close
// the notice are the game's (platform.h); a click is the window's.
#pragma once

#include <SDL_events.h>

#include "overlays.h"

// A left click that began and ended on OK dismisses the box.
struct NoticeClick {
    bool buttonDown = false;
};

// Feeds one mouse event (in canvas pixels); true when it dismisses the box.
bool NoticeClickedOk(NoticeClick& click, const SDL_Event& event, const Rect& button);
