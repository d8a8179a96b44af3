// SPDX-License-Identifier: MIT
#include "pad_logic.h"

#include <SDL_error.h>
#include <SDL_gamecontroller.h>

#include <cstdio>

namespace {

// The controller's slot, taking a free one for a controller not seen
// before; -1 when all are taken.
int Slot(PadMapper& m, SDL_JoystickID id) {
    for (int i = 0; i < PAD_SLOTS; i++) {
        if (m.ids[i] == id) return i;
    }
    for (int i = 0; i < PAD_SLOTS; i++) {
        if (m.ids[i] < 0) {
            m.ids[i] = id;
            return i;
        }
    }
    return -1;
}

// The control an event moved, in the slot's controls; false for one the game does not use.
bool Move(PadControls& c, const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) c.stickX = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) c.stickY = event.caxis.value;
        else return false;
        return true;
    }
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    switch (event.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: c.left = down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: c.right = down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: c.up = down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: c.down = down; return true;
    case SDL_CONTROLLER_BUTTON_A: c.fire = down; return true;
    case SDL_CONTROLLER_BUTTON_START: c.start = down; return true;
    case SDL_CONTROLLER_BUTTON_BACK: c.back = down; return true;
    default: return false;
    }
}

}  // namespace

void PadFeed(PadMapper& m, const SDL_Event& event, int64_t period, PadKeyFn key) {
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
        // (cbutton and caxis both keep the controller where cdevice does.)
        const int slot = Slot(m, event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which);
        if (slot < 0) return;
        PadControls c = m.map.slots[slot].controls;
        if (Move(c, event)) PadMapApply(m.map, slot, c, period, key);
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        for (int i = 0; i < PAD_SLOTS; i++) {
            if (m.ids[i] != event.cdevice.which) continue;
            PadMapRemove(m.map, i, key);
            m.ids[i] = -1;
        }
        return;
    default:
        return;
    }
}

void PadLetGo(PadMapper& m, PadKeyFn key) {
    for (int i = 0; i < PAD_SLOTS; i++) PadMapRemove(m.map, i, key);
}

void PadDevices(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // Opened once for the whole run; SDL closes it at exit.
        if (SDL_GameControllerOpen(event.cdevice.which) == nullptr) {
            std::fprintf(stderr, "tolvenar: cannot use the gamepad: %s\n", SDL_GetError());
        }
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
        if (pad != nullptr) SDL_GameControllerClose(pad);
    }
}
