// SPDX-License-Identifier: MIT
// The desktop's gamepads: SDL's controller events onto the shared mapping
// (platform/pad/pad_map.h), each controller in a slot of its own. SDL
// repeats no button, so the loop asks for the held fire's repeats at each
// step of the game clock (PadMapRepeat).
#pragma once

#include <SDL_events.h>

#include "pad_map.h"

struct PadMapper {
    SDL_JoystickID ids[PAD_SLOTS] = {-1, -1, -1, -1};  // by slot; -1: free
    PadMap map;
};

// Feeds one SDL event (others than the controller's buttons, axes and
// removal are ignored). `period` is the game clock's period now
// (GameViewNow().period). A controller that was removed lets go of everything
// it held.
void PadFeed(PadMapper& mapper, const SDL_Event& event, int64_t period, PadKeyFn key);

// The window lost the focus: SDL passes no controller events to a window
// in the background, so every pad lets go now, as the keyboard does, and a
// control still held counts again once it moves.
void PadLetGo(PadMapper& mapper, PadKeyFn key);

// Opens a controller when it is plugged in (or found at start) and closes
// it when it is pulled out; call with every event before PadFeed().
void PadDevices(const SDL_Event& event);
