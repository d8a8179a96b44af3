// SPDX-License-Identifier: MIT
#include "pad_logic.h"

#include <SDL_error.h>

#include <cstdio>

namespace {

enum Arrow { LEFT, RIGHT, UP, DOWN, ARROWS };
const SDL_Keycode kArrowKeys[ARROWS] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
constexpr uint8_t FROM_DPAD = 1;
constexpr uint8_t FROM_STICK = 2;

void Emit(PadKeys* out, Uint32 type, SDL_Keycode key, bool repeat = false) {
    if (out->count >= MAX_PAD_KEYS) return;
    SDL_Event& e = out->events[out->count++];
    e = SDL_Event{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
}

bool ArrowHeld(const PadMapper& m, int arrow) {
    for (const PadState& p : m.pads) {
        if (p.id >= 0 && p.arrows[arrow] != 0) return true;
    }
    return false;
}

bool FireHeld(const PadMapper& m) {
    for (const PadState& p : m.pads) {
        if (p.id >= 0 && p.fire) return true;
    }
    return false;
}

// The arrow is held by this control or not; a key event only when the arrow
// as a whole (every control of every pad) changes.
void SetArrow(PadMapper& m, PadState& pad, int arrow, uint8_t from, bool on, PadKeys* out) {
    const bool before = ArrowHeld(m, arrow);
    pad.arrows[arrow] = static_cast<uint8_t>(on ? pad.arrows[arrow] | from : pad.arrows[arrow] & ~from);
    const bool after = ArrowHeld(m, arrow);
    if (before != after) Emit(out, after ? SDL_KEYDOWN : SDL_KEYUP, kArrowKeys[arrow]);
}

void SetFire(PadMapper& m, PadState& pad, bool on, int64_t period, PadKeys* out) {
    const bool before = FireHeld(m);
    pad.fire = on;
    const bool after = FireHeld(m);
    if (before == after) return;
    Emit(out, after ? SDL_KEYDOWN : SDL_KEYUP, SDLK_SPACE);
    if (after) m.nextRepeat = period + PAD_REPEAT_DELAY_PERIODS;
}

// The pad's slot, taking a free one for a controller not seen before;
// nullptr when all are taken.
PadState* Slot(PadMapper& m, SDL_JoystickID id) {
    for (PadState& p : m.pads) {
        if (p.id == id) return &p;
    }
    for (PadState& p : m.pads) {
        if (p.id < 0) {
            p = PadState{};
            p.id = id;
            return &p;
        }
    }
    return nullptr;
}

// One axis of the stick onto its two arrows, with the gap between press and release.
void Axis(PadMapper& m, PadState& pad, int value, int negative, int positive, PadKeys* out) {
    if (value <= -STICK_PRESS) {
        SetArrow(m, pad, positive, FROM_STICK, false, out);
        SetArrow(m, pad, negative, FROM_STICK, true, out);
    } else if (value >= STICK_PRESS) {
        SetArrow(m, pad, negative, FROM_STICK, false, out);
        SetArrow(m, pad, positive, FROM_STICK, true, out);
    } else if (value > -STICK_RELEASE && value < STICK_RELEASE) {
        SetArrow(m, pad, negative, FROM_STICK, false, out);
        SetArrow(m, pad, positive, FROM_STICK, false, out);
    }
}

void LetGo(PadMapper& m, PadState& pad, int64_t period, PadKeys* out) {
    for (int arrow = 0; arrow < ARROWS; arrow++) SetArrow(m, pad, arrow, FROM_DPAD | FROM_STICK, false, out);
    SetFire(m, pad, false, period, out);
}

void Button(PadMapper& m, PadState& pad, int button, bool down, int64_t period, PadKeys* out) {
    const Uint32 type = down ? SDL_KEYDOWN : SDL_KEYUP;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: SetArrow(m, pad, LEFT, FROM_DPAD, down, out); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: SetArrow(m, pad, RIGHT, FROM_DPAD, down, out); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: SetArrow(m, pad, UP, FROM_DPAD, down, out); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: SetArrow(m, pad, DOWN, FROM_DPAD, down, out); break;
    case SDL_CONTROLLER_BUTTON_A: SetFire(m, pad, down, period, out); break;
    case SDL_CONTROLLER_BUTTON_START: Emit(out, type, SDLK_RETURN); break;
    case SDL_CONTROLLER_BUTTON_BACK: Emit(out, type, SDLK_PAUSE); break;
    default: break;
    }
}

}  // namespace

void PadFeed(PadMapper& m, const SDL_Event& event, int64_t period, PadKeys* out) {
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadState* pad = Slot(m, event.cbutton.which);
        if (pad != nullptr) Button(m, *pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, period, out);
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        PadState* pad = Slot(m, event.caxis.which);
        if (pad == nullptr) return;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Axis(m, *pad, event.caxis.value, LEFT, RIGHT, out);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Axis(m, *pad, event.caxis.value, UP, DOWN, out);
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        for (PadState& p : m.pads) {
            if (p.id != event.cdevice.which) continue;
            LetGo(m, p, period, out);
            p = PadState{};
        }
        return;
    }
    default:
        return;
    }
}

void PadLetGo(PadMapper& m, PadKeys* out) {
    for (PadState& p : m.pads) {
        if (p.id >= 0) LetGo(m, p, 0, out);
    }
}

bool PadFireHeld(const PadMapper& m) {
    return FireHeld(m);
}

void PadStep(PadMapper& m, int64_t period, PadKeys* out) {
    if (!FireHeld(m) || period < m.nextRepeat) return;
    Emit(out, SDL_KEYDOWN, SDLK_SPACE, true);
    m.nextRepeat += ((period - m.nextRepeat) / PAD_REPEAT_PERIODS + 1) * PAD_REPEAT_PERIODS;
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
